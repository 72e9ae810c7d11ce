#pragma once

// Reading the call core's assertion reports out of a captured log.

#include <spdlog/common.h>

#include <string>
#include <vector>

#include "test_support/log_capture.h"

namespace vadiz::metrics::test {

inline std::vector<std::string> assertionsIn(const test_support::LogCapture& log) {
  std::vector<std::string> reports;
  for (const auto& line : log.lines()) {
    if (line.level == spdlog::level::critical && line.text.starts_with("Assertion failed"))
      reports.push_back(line.text);
  }
  return reports;
}

// True when one report names this expression, this message (or none when
// empty) and, when given, this function.
inline bool hasAssertion(const test_support::LogCapture& log, const std::string& expression, const std::string& message,
                         const std::string& function = {}) {
  for (const auto& report : assertionsIn(log)) {
    const std::string prefix = message.empty() ? "Assertion failed (" + expression + ")"
                                               : "Assertion failed \"" + message + "\" (" + expression + ")";
    if (!report.starts_with(prefix)) continue;
    if (!function.empty() && report.find("in function '" + function + "'") == std::string::npos) continue;
    return true;
  }
  return false;
}

}  // namespace vadiz::metrics::test
