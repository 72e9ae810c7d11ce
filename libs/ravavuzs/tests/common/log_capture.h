#pragma once

#include <string>
#include <vector>

#include "test_support/log_capture.h"

namespace vadiz::test {

// The call core tests read every line, trace included, as "level: text"
// (e.g. "error: ...") and print `joined()` themselves when they fail.
class LogCapture : public test_support::LogCapture {
public:
    LogCapture() : test_support::LogCapture(spdlog::level::trace, Echo::Off) {}

    std::vector<std::string> lines() const { return taggedLines(); }
};

}  // namespace vadiz::test
