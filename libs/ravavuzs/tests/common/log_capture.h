#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vadiz::test {

// Collects what reaches spdlog's default logger (assertion reports among it)
// while it lives; restores the previous default logger afterwards.
class LogCapture {
public:
  LogCapture() : m_sink(std::make_shared<Sink>()), m_previous(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(m_previous); }

  std::vector<std::string> lines() const { return m_sink->snapshot(); }
  std::string joined() const {
    std::string all;
    for (const auto& line : lines()) all += line + "\n";
    return all;
  }

private:
  struct Sink : spdlog::sinks::base_sink<std::mutex> {
    void sink_it_(const spdlog::details::log_msg& msg) override {
      lines.emplace_back(std::string(spdlog::level::to_string_view(msg.level).data()) + ": " +
                         std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
    std::vector<std::string> snapshot() {
      std::lock_guard lock(mutex_);
      return lines;
    }
    std::vector<std::string> lines;
  };

  std::shared_ptr<Sink> m_sink;
  std::shared_ptr<spdlog::logger> m_previous;
};

}  // namespace vadiz::test
