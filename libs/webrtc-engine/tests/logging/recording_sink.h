#pragma once

// A log sink that keeps what it gets, and a fixture that puts the process-wide
// log settings back after each test. The sink is owned by the test; lines
// arrive on whatever thread logs.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "rtc_base/logging.h"

namespace logging_test {

struct Line {
  std::string text;
  rtc::LoggingSeverity severity;
};

class RecordingSink : public rtc::LogSink {
public:
  using rtc::LogSink::OnLogMessage;
  void OnLogMessage(const std::string& message, rtc::LoggingSeverity severity) override {
    std::lock_guard lock(m_mutex);
    m_lines.push_back({message, severity});
  }
  void OnLogMessage(const std::string& message) override { OnLogMessage(message, rtc::LS_NONE); }

  std::vector<Line> lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }
  // The lines that contain the text.
  std::vector<Line> linesWith(const std::string& text) const {
    std::vector<Line> found;
    for (auto& line : lines()) {
      if (line.text.find(text) != std::string::npos) found.push_back(line);
    }
    return found;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<Line> m_lines;
};

class LoggingTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_debugSeverity = rtc::LogMessage::GetLogToDebug();
    // Quiet unless a test asks for the debug output.
    rtc::LogMessage::LogToDebug(rtc::LS_NONE);
  }
  void TearDown() override {
    rtc::LogMessage::RemoveLogToStream(&sink);
    rtc::LogMessage::LogToDebug(m_debugSeverity);
    rtc::LogMessage::SetLogToStderr(true);
    rtc::LogMessage::LogTimestamps(false);
    rtc::LogMessage::LogThreads(false);
  }

  RecordingSink sink;

private:
  rtc::LoggingSeverity m_debugSeverity = rtc::LS_NONE;
};

}  // namespace logging_test
