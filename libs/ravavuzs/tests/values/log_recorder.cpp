#include "log_recorder.h"

#include <spdlog/sinks/base_sink.h>

namespace vadiz::testing {

namespace {

class RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit RecordingSink(std::shared_ptr<LogRecorder::State> state) : m_state(std::move(state)) {}

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::lock_guard lock(m_state->mutex);
        m_state->lines.emplace_back(msg.level, std::string(msg.payload.begin(), msg.payload.end()));
    }
    void flush_() override {}

private:
    std::shared_ptr<LogRecorder::State> m_state;
};

}  // namespace

LogRecorder::LogRecorder() : m_state(std::make_shared<State>()), m_previous(spdlog::default_logger()) {
    auto logger = std::make_shared<spdlog::logger>("values-test", std::make_shared<RecordingSink>(m_state));
    logger->set_level(spdlog::level::trace);
    spdlog::set_default_logger(std::move(logger));
}

LogRecorder::~LogRecorder() { spdlog::set_default_logger(m_previous); }

std::vector<std::string> LogRecorder::assertions() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::string> result;
    for (const auto& [level, text] : m_state->lines) {
        if (level == spdlog::level::critical) result.push_back(text);
    }
    return result;
}

std::vector<std::string> LogRecorder::lines() const {
    std::lock_guard lock(m_state->mutex);
    std::vector<std::string> result;
    for (const auto& entry : m_state->lines) result.push_back(entry.second);
    return result;
}

void LogRecorder::clear() {
    std::lock_guard lock(m_state->mutex);
    m_state->lines.clear();
}

}  // namespace vadiz::testing
