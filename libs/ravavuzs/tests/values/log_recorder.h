#pragma once

// Test helper: while alive, replaces spdlog's default logger with one that
// keeps every line, so a test can tell which checks were reported and what
// was logged. Restores the previous logger when it goes.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

namespace vadiz::testing {

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();

    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    // Lines at critical level: the assertion reports.
    std::vector<std::string> assertions() const;
    std::vector<std::string> lines() const;
    void clear();

    struct State {
        mutable std::mutex mutex;
        std::vector<std::pair<spdlog::level::level_enum, std::string>> lines;
    };

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<spdlog::logger> m_previous;
};

}  // namespace vadiz::testing
