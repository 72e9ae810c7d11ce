#pragma once

// What the media tests share: the model fixture with a feeder wired to the
// media notifications, helpers that build participants with roles, mute
// states and unmute options, and a recorder of the default logger's lines
// (the permission decisions and assertion reports are log lines).

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "model_fixture.h"

namespace vadiz::test {

// Records every line of the default logger while it lives; the previous
// logger comes back afterwards.
class LogLines {
public:
    struct Line {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogLines() : m_previous(spdlog::default_logger()) { install(); }
    ~LogLines() { spdlog::set_default_logger(m_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<Line> lines() const {
        std::vector<Line> result;
        for (const auto& message : m_sink->last_raw()) {
            result.push_back({message.level, std::string(message.payload.begin(), message.payload.end())});
        }
        return result;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (auto& line : lines()) result.push_back(std::move(line.text));
        return result;
    }
    // Lines whose text contains `part`.
    std::size_t count(const std::string& part) const {
        const auto all = texts();
        return static_cast<std::size_t>(std::count_if(
            all.begin(), all.end(), [&](const std::string& text) { return text.find(part) != std::string::npos; }));
    }
    bool has(spdlog::level::level_enum level, const std::string& text) const {
        const auto all = lines();
        return std::any_of(all.begin(), all.end(),
                           [&](const Line& line) { return line.level == level && line.text == text; });
    }
    std::size_t assertions() const { return count("UNKNOWN enum value must not be used"); }
    void clear() {
        m_sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kCapacity);
        install();
    }

private:
    static constexpr std::size_t kCapacity = 4096;

    void install() {
        auto logger = std::make_shared<spdlog::logger>("media-test", m_sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(std::move(logger));
    }

    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> m_sink =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(kCapacity);
    std::shared_ptr<spdlog::logger> m_previous;
};

// A signaling participant as the server would describe it.
inline signaling::Participant makeParticipant(std::int64_t id) {
    signaling::Participant participant;
    participant.id = id;
    participant.idType = signaling::ParticipantType::USER;
    return participant;
}

class MediaFixture : public ModelFixture {
protected:
    using MediaType = signaling::MediaType;
    using Mute = signaling::ConversationMuteState;

    LogLines log;
    ScenarioFeeder feeder;

    MediaFixture() {
        feeder.route<signaling::Connection>([this](const signaling::Connection& m) { model.update(m); });
        feeder.route<signaling::OptionsChanged>([this](const signaling::OptionsChanged& m) { model.update(m); });
        feeder.route<signaling::FeatureSetChanged>([this](const signaling::FeatureSetChanged& m) { model.update(m); });
        feeder.route<signaling::FeaturesPerRoleChanged>(
            [this](const signaling::FeaturesPerRoleChanged& m) { model.update(m); });
        feeder.route<signaling::MuteParticipant>([this](const signaling::MuteParticipant& m) { model.update(m); });
        feeder.route<signaling::ForceMediaSettingsChange>(
            [this](const signaling::ForceMediaSettingsChange& m) { model.update(m); });
        // Participants enter the model through the plain store, so these
        // tests depend only on the model's foundation.
        feeder.route<signaling::ParticipantJoined>(
            [this](const signaling::ParticipantJoined& m) { model.storeChangedParticipant(m.participant); });
    }

    ParticipantRecord& record(const ParticipantKeyInternal& key) {
        return const_cast<ParticipantRecord&>(model.getParticipantMap().at(key));
    }

    // Stores a remote participant and returns its record.
    ParticipantRecord& addRemote(std::int64_t id, std::optional<std::vector<signaling::ParticipantRole>> roles = {}) {
        auto participant = makeParticipant(id);
        participant.roles = std::move(roles);
        model.storeChangedParticipant(participant);
        return record(user(id));
    }

    // A session room known to the model, with its own mute states.
    void addRoom(RoomId roomId, signaling::MuteStates states = {}) {
        model.getOrCreateRoom(roomId).first->second.muteStates = states;
    }

    // Puts a participant inside a session room.
    void enterRoom(const ParticipantKeyInternal& key, RoomId roomId) {
        auto& entry = record(key);
        entry.roomId = roomId;
        entry.inRoom = true;
    }

    static signaling::MuteStates muted(MediaType type, Mute state) {
        signaling::MuteStates states;
        ConversationState::getMuteState(states, type) = state;
        return states;
    }

    void feedScenario(const std::string& name) { feeder.feedFile(scenarioDir() / name); }
};

}  // namespace vadiz::test
