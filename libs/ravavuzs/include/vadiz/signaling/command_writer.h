#pragma once

#ifndef BOOST_THREAD_VERSION
#define BOOST_THREAD_VERSION 5
#endif

#include <chrono>
#include <optional>
#include <string>

#include <boost/thread/future.hpp>

namespace vadiz::signaling {

// Writes one text frame and tells the outcome: the future is ready once the
// frame has been written and fails when the write fails, times out or is
// dropped. The signaling WebSocket client and the WebRTC session's data
// channel sit behind it.
class ICommandWriter {
public:
  virtual ~ICommandWriter() = default;
  virtual boost::future<void> sendAsync(std::string text, std::string description,
                                        std::optional<std::chrono::nanoseconds> timeout) = 0;
};

}  // namespace vadiz::signaling
