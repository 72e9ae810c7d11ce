#pragma once

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>

#include <functional>
#include <mutex>
#include <string_view>

namespace vadiz {

// The spdlog sink behind the SDK's log writer: each record that the logger
// lets through is formatted into one line and handed to the writer, on the
// logging thread. Owned by the "custom" logger it is installed in. Logging
// never throws through it: a failing formatter or writer loses that line.
class InternalLogSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
public:
  using Writer = std::function<void(std::string_view)>;

  explicit InternalLogSink(Writer writer);

protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

private:
  const Writer m_writer;
  // The formatter keeps state between calls and records come from many
  // threads; formatting is serialised, the writer is called outside it.
  std::mutex m_formatMutex;
};

// Makes a logger named "custom" whose only sink is an InternalLogSink over
// `writer`, makes it spdlog's default logger and enables a backtrace of 32
// messages. A spdlog error ends the installation where it happened.
void installLogWriter(InternalLogSink::Writer writer);

}  // namespace vadiz
