#pragma once

// What every test of the conversation state needs: the model with a
// recording owner, a real event dispatcher whose events are recorded in
// order, a real metrics manager, and a scenario feeder that reads signaling
// messages from JSON text through the real message dispatcher and applies
// each one to the model the way the call implementation's handlers do.

#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../events/event_test_support.h"
#include "vadiz/conversation_state.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/metrics/metrics_manager.h"
#include "vadiz/signaling/message_dispatcher.h"

namespace vadiz::test {

// Records what the model asks of its owner.
class RecordingOwner : public ConversationState::Owner {
public:
    std::uint8_t keyMode = 0;
    std::vector<std::string> calls;
    std::vector<std::pair<signaling::GetWaitingHallCommand, signaling::CommandCallbacks<signaling::GetWaitingHallCommand>>>
        waitingHallRequests;
    std::vector<std::pair<signaling::GetParticipantListChunk,
                          signaling::CommandCallbacks<signaling::GetParticipantListChunk>>>
        listChunkRequests;
    std::vector<std::pair<signaling::GetRoomsCommand, signaling::CommandCallbacks<signaling::GetRoomsCommand>>>
        roomsRequests;
    std::vector<std::pair<signaling::ChangeMediaSettingsCommand,
                          signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand>>>
        mediaSettingsRequests;
    std::vector<std::pair<signaling::ChangeParticipantStateCommand,
                          signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand>>>
        participantStateRequests;
    std::vector<std::pair<signaling::GetParticipants, signaling::CommandCallbacks<signaling::GetParticipants>>>
        participantsRequests;
    std::vector<ParticipantKeyInternal> erased;
    bool fastScreencastResult = true;

    const std::uint8_t& getParticipantKeyMode() const override { return keyMode; }
    void setMicrophoneEnabled(bool enabled) override { calls.push_back(fmt("microphone", enabled)); }
    void setCameraEnabled(bool enabled) override { calls.push_back(fmt("camera", enabled)); }
    bool setFastScreencastEnabled(bool enabled) override {
        calls.push_back(fmt("fastScreencast", enabled));
        return fastScreencastResult;
    }
    void setScreencastEnabled(bool enabled) override { calls.push_back(fmt("screencast", enabled)); }
    void requestWaitingHall(const signaling::GetWaitingHallCommand& command,
                            signaling::CommandCallbacks<signaling::GetWaitingHallCommand> callbacks) override {
        calls.push_back("get-waiting-hall");
        waitingHallRequests.emplace_back(command, std::move(callbacks));
    }
    void requestParticipantListChunk(
        const signaling::GetParticipantListChunk& command,
        signaling::CommandCallbacks<signaling::GetParticipantListChunk> callbacks) override {
        calls.push_back("get-participant-list-chunk");
        listChunkRequests.emplace_back(command, std::move(callbacks));
    }
    void requestRooms(const signaling::GetRoomsCommand& command,
                      signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks) override {
        calls.push_back("get-rooms");
        roomsRequests.emplace_back(command, std::move(callbacks));
    }
    void requestChangeMediaSettings(
        const signaling::ChangeMediaSettingsCommand& command,
        signaling::CommandCallbacks<signaling::ChangeMediaSettingsCommand> callbacks) override {
        calls.push_back("change-media-settings");
        mediaSettingsRequests.emplace_back(command, std::move(callbacks));
    }
    void requestChangeParticipantState(
        const signaling::ChangeParticipantStateCommand& command,
        signaling::CommandCallbacks<signaling::ChangeParticipantStateCommand> callbacks) override {
        calls.push_back("change-participant-state");
        participantStateRequests.emplace_back(command, std::move(callbacks));
    }
    void requestParticipants(const signaling::GetParticipants& command,
                             signaling::CommandCallbacks<signaling::GetParticipants> callbacks) override {
        calls.push_back("get-participants");
        participantsRequests.emplace_back(command, std::move(callbacks));
    }
    void eraseParticipant(const ParticipantKeyInternal& key) override {
        calls.push_back("erase");
        erased.push_back(key);
    }

private:
    static std::string fmt(const char* name, bool enabled) {
        return std::string(name) + (enabled ? "=on" : "=off");
    }
};

// Every call event in the order raised, with a copy of its record.
class EventLog {
public:
    struct Entry {
        std::string_view name;
        std::any event;
    };

    explicit EventLog(EventDispatcher& dispatcher) {
#define VADIZ_TEST_RECORD_EVENT(Type)                                                                      \
    dispatcher.subscribe<events::Type>(common::TaskThread::IMMEDIATE, [this](const events::Type& event) { \
        m_entries.push_back({events::eventName<events::Type>, event});                                    \
    });
        VADIZ_FOR_EACH_CALL_EVENT(VADIZ_TEST_RECORD_EVENT)
#undef VADIZ_TEST_RECORD_EVENT
    }

    const std::vector<Entry>& entries() const { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    void clear() { m_entries.clear(); }

    // Names without the "vadiz::events::" prefix, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : m_entries) {
            std::string_view name = entry.name;
            constexpr std::string_view prefix = "vadiz::events::";
            if (name.substr(0, prefix.size()) == prefix) name.remove_prefix(prefix.size());
            result.emplace_back(name);
        }
        return result;
    }

    // The i-th event, which must be of type Event.
    template <class Event>
    const Event& at(std::size_t i) const {
        return std::any_cast<const Event&>(m_entries.at(i).event);
    }

    // Every recorded event of type Event, in order.
    template <class Event>
    std::vector<Event> all() const {
        std::vector<Event> result;
        for (const auto& entry : m_entries) {
            if (const auto* event = std::any_cast<Event>(&entry.event)) result.push_back(*event);
        }
        return result;
    }

private:
    std::vector<Entry> m_entries;
};

struct DispatcherOwner : ImplBase {};

// Every metric event reported, in order (code, value).
class MetricLog {
public:
    explicit MetricLog(metrics::Manager& manager) {
        class Consumer : public metrics::EventualMetricConsumer {
        public:
            explicit Consumer(std::shared_ptr<std::vector<metrics::Event>> sink) : m_sink(std::move(sink)) {}
            void consume(const metrics::Event& event) override { m_sink->push_back(event); }
            void report() override {}

        private:
            std::shared_ptr<std::vector<metrics::Event>> m_sink;
        };
        manager.addMetricConsumer(std::make_unique<Consumer>(m_events));
    }

    std::vector<std::int32_t> codes() const {
        std::vector<std::int32_t> result;
        for (const auto& event : *m_events) result.push_back(event.code);
        return result;
    }
    const std::vector<metrics::Event>& events() const { return *m_events; }

private:
    std::shared_ptr<std::vector<metrics::Event>> m_events = std::make_shared<std::vector<metrics::Event>>();
};

// The model and its surroundings. The self participant is USER 1 unless a
// test calls initSelf itself.
class ModelFixture : public ::testing::Test {
protected:
    std::shared_ptr<common::TaskExecutor> executor = makeTestExecutor();
    std::shared_ptr<DispatcherOwner> implOwner = std::make_shared<DispatcherOwner>();
    EventDispatcher dispatcher{implOwner, *executor};
    EventLog events{dispatcher};
    metrics::Manager metricsManager;
    MetricLog metricLog{metricsManager};
    RecordingOwner owner;
    ConversationState model{owner, dispatcher, metricsManager};

    static ParticipantKeyInternal user(std::int64_t id, std::int8_t device = 0) {
        return ParticipantKeyInternal{id, ParticipantType::USER, device};
    }

    void initSelf(ParticipantKeyInternal self = user(1), bool microphone = false, bool camera = false) {
        model.initSelf("conv-1", self, 100, std::nullopt, microphone, camera, false, false, false);
    }
};

// Reads signaling messages from JSON texts with the real message dispatcher
// and hands each parsed message to the route registered for its class.
class ScenarioFeeder {
public:
    ScenarioFeeder()
        : m_dispatcher(std::make_shared<signaling::MessageDispatcher>([](signaling::MessageDispatcher::Task task) {
              task();
          })) {}

    // Applies every message of class T with `apply`.
    template <class T>
    void route(std::function<void(const T&)> apply) {
        m_dispatcher->subscribe<T>(std::make_shared<signaling::MessageDispatcher::MessageHandler<T>>(
            [](signaling::MessageDispatcher::Task task) { task(); }, std::move(apply),
            common::TaskThread::IMMEDIATE));
    }

    void feed(std::string_view text) { m_dispatcher->parseMessage(text); }

    // One message per non-empty line; lines starting with '#' are comments.
    void feedFile(const std::filesystem::path& path) {
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot open " << path;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            feed(line);
        }
    }

private:
    std::shared_ptr<signaling::MessageDispatcher> m_dispatcher;
};

// Folder of the scenario files, set by the build.
inline std::filesystem::path scenarioDir() { return std::filesystem::path(VADIZ_SCENARIO_DIR); }

}  // namespace vadiz::test
