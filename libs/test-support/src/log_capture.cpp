#include "test_support/log_capture.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace test_support {

struct LogCapture::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Line> lines;
};

namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit CaptureSink(std::shared_ptr<LogCapture::State> state) : m_state(std::move(state)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        {
            const std::lock_guard lock(m_state->mutex);
            m_state->lines.push_back({message.level, std::string(message.payload.data(), message.payload.size())});
        }
        m_state->changed.notify_all();
    }
    void flush_() override {}

private:
    std::shared_ptr<LogCapture::State> m_state;
};

}  // namespace

LogCapture::LogCapture(spdlog::level::level_enum level, Echo echo) : m_state(std::make_shared<State>()) {
    auto previous = spdlog::default_logger();
    m_previousLogger = previous;
    std::vector<spdlog::sink_ptr> sinks;
    if (echo == Echo::On) sinks.assign(previous->sinks().begin(), previous->sinks().end());
    sinks.push_back(std::make_shared<CaptureSink>(m_state));
    auto logger = std::make_shared<spdlog::logger>("capture", sinks.begin(), sinks.end());
    logger->set_level(level);
    spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture() {
    spdlog::set_default_logger(std::static_pointer_cast<spdlog::logger>(m_previousLogger));
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->lines;
}

std::vector<std::string> LogCapture::texts() const {
    std::vector<std::string> result;
    for (const auto& line : lines()) result.push_back(line.text);
    return result;
}

std::vector<std::string> LogCapture::texts(spdlog::level::level_enum level) const {
    std::vector<std::string> result;
    for (const auto& line : lines()) {
        if (line.level == level) result.push_back(line.text);
    }
    return result;
}

std::vector<std::string> LogCapture::taggedLines() const {
    std::vector<std::string> result;
    for (const auto& line : lines()) {
        const auto level = spdlog::level::to_string_view(line.level);
        result.push_back(std::string(level.data(), level.size()) + ": " + line.text);
    }
    return result;
}

std::string LogCapture::joined() const {
    std::string all;
    for (const auto& line : taggedLines()) all += line + "\n";
    return all;
}

std::size_t LogCapture::countContaining(const std::string& part) const {
    const std::lock_guard lock(m_state->mutex);
    return static_cast<std::size_t>(std::count_if(m_state->lines.begin(), m_state->lines.end(),
                                                  [&](const Line& line) { return line.text.find(part) != std::string::npos; }));
}

bool LogCapture::contains(const std::string& text) const {
    return count(text) > 0;
}

std::size_t LogCapture::count(const std::string& text) const {
    const std::lock_guard lock(m_state->mutex);
    return static_cast<std::size_t>(std::count_if(m_state->lines.begin(), m_state->lines.end(),
                                                  [&](const Line& line) { return line.text == text; }));
}

bool LogCapture::contains(spdlog::level::level_enum level, const std::string& text) const {
    const std::lock_guard lock(m_state->mutex);
    return std::any_of(m_state->lines.begin(), m_state->lines.end(),
                       [&](const Line& line) { return line.level == level && line.text == text; });
}

bool LogCapture::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] {
        return std::any_of(m_state->lines.begin(), m_state->lines.end(),
                           [&](const Line& line) { return line.text == text; });
    });
}

void LogCapture::clear() {
    const std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace test_support
