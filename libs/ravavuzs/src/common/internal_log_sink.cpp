#include "vadiz/internal_log_sink.h"

#include <spdlog/spdlog.h>

#include <string>
#include <utility>

namespace vadiz {

InternalLogSink::InternalLogSink(Writer writer) : m_writer(std::move(writer)) {}

void InternalLogSink::sink_it_(const spdlog::details::log_msg& message) {
  try {
    std::string line;
    {
      const std::lock_guard lock(m_formatMutex);
      fmt::basic_memory_buffer<char, 250> buffer;
      formatter_->format(message, buffer);
      line.assign(buffer.data(), buffer.size());
    }
    m_writer(std::string_view(line));
  } catch (...) {
    // The line is lost; logging must never throw into the code that logs.
  }
}

void InternalLogSink::flush_() {}

void installLogWriter(InternalLogSink::Writer writer) {
  try {
    auto sink = std::make_shared<InternalLogSink>(std::move(writer));
    auto logger = std::make_shared<spdlog::logger>("custom", std::move(sink));
    spdlog::set_default_logger(std::move(logger));
    spdlog::enable_backtrace(32);
  } catch (const spdlog::spdlog_ex&) {
    // The installation stops where it failed.
  }
}

}  // namespace vadiz
