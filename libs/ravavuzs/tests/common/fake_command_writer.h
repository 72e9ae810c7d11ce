#pragma once

// Stands in for the signaling WebSocket or the data channel under the
// command send path: keeps every frame with the promise of its write, which
// the test settles.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vadiz/signaling/command_send_path.h"

namespace vadiz::test {

class FakeWriter final : public signaling::ICommandWriter {
public:
  struct Frame {
    std::string text;
    std::string description;
    std::optional<std::chrono::nanoseconds> timeout;
  };

  boost::future<void> sendAsync(std::string text, std::string description,
                                std::optional<std::chrono::nanoseconds> timeout) override {
    std::lock_guard lock(m_mutex);
    m_frames.push_back({std::move(text), std::move(description), timeout});
    m_writes.emplace_back();
    m_changed.notify_all();
    return m_writes.back().get_future();
  }

  // Waits for the n-th frame (0-based) to be handed over.
  Frame frame(std::size_t index) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_frames.size() > index; });
    return index < m_frames.size() ? m_frames[index] : Frame{};
  }
  std::size_t count() {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
  }
  void complete(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_writes.at(index).set_value();
  }
  void fail(std::size_t index) {
    std::lock_guard lock(m_mutex);
    m_writes.at(index).set_exception(std::runtime_error("write failed"));
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Frame> m_frames;
  std::vector<boost::promise<void>> m_writes;
};

}  // namespace vadiz::test
