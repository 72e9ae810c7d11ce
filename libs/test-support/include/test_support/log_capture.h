#pragma once

#include <spdlog/common.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// Records the default logger's lines (level and text) while it lives, and
// puts the previous logger back afterwards. With `Echo::On` the lines are
// still printed, so a failing test shows them; tests that log a lot turn it
// off and print `joined()` when they fail. Thread-safe: lines may come from
// any thread.
class LogCapture {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };
    enum class Echo { On, Off };

    explicit LogCapture(spdlog::level::level_enum level = spdlog::level::debug, Echo echo = Echo::On);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> lines() const;
    // Texts of all lines, or of the lines at `level`.
    std::vector<std::string> texts() const;
    std::vector<std::string> texts(spdlog::level::level_enum level) const;
    // Lines as "level: text", e.g. "warning: Disk full".
    std::vector<std::string> taggedLines() const;
    // The tagged lines, one per line of text.
    std::string joined() const;
    bool contains(const std::string& text) const;
    std::size_t count(const std::string& text) const;
    // Lines whose text contains `part`.
    std::size_t countContaining(const std::string& part) const;
    bool contains(spdlog::level::level_enum level, const std::string& text) const;
    // Waits until a line equal to `text` was logged.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    void clear();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::shared_ptr<void> m_previousLogger;
};

}  // namespace test_support
