#pragma once

// Collects what the call core logs through spdlog's default logger while a
// test runs, as "level: text" lines, and puts the previous logger back after.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace vadiz::testing {

class LogCapture {
public:
  LogCapture() : m_previous(spdlog::default_logger()), m_sink(std::make_shared<Sink>()) {
    auto logger = std::make_shared<spdlog::logger>("capture", m_sink);
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(logger);
  }
  ~LogCapture() { spdlog::set_default_logger(m_previous); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const { return m_sink->lines(); }
  void clear() { m_sink->clear(); }

private:
  class Sink : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::vector<std::string> lines() {
      std::lock_guard lock(mutex_);
      return m_lines;
    }
    void clear() {
      std::lock_guard lock(mutex_);
      m_lines.clear();
    }

  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
      const auto level = spdlog::level::to_string_view(msg.level);
      m_lines.push_back(std::string(level.data(), level.size()) + ": " +
                        std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}

  private:
    std::vector<std::string> m_lines;
  };

  std::shared_ptr<spdlog::logger> m_previous;
  std::shared_ptr<Sink> m_sink;
};

}  // namespace vadiz::testing
