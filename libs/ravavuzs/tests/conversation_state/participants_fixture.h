#pragma once

// What the participant tests share: the model with the local participant
// USER 1, a log capture, a scenario feeder routing the participant
// notifications to the model as the call implementation's handlers do, and
// a probe into the tables a participant's leave has to clean.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "../common/log_capture.h"
#include "model_fixture.h"

namespace vadiz {

// Reads and seeds the model's private tables; test code only.
struct ParticipantsProbe {
    static auto& offlineRoomAssignments(ConversationState& m) { return m.m_offlineRoomAssignments; }
    static auto& rooms(ConversationState& m) { return m.m_rooms; }
    static auto& waiting(ConversationState& m) { return m.m_waitingParticipants; }
    static auto& speaking(ConversationState& m) { return m.m_speakingParticipants; }
    static auto& stalled(ConversationState& m) { return m.m_stalledParticipants; }
    static auto& pinned(ConversationState& m) { return m.m_pinnedParticipant; }
    static auto& externalKeys(ConversationState& m) { return m.m_externalKeys; }
    static auto& orboKeys(ConversationState& m) { return m.m_orboKeys; }
    static auto& participants(ConversationState& m) { return m.m_participants; }
};

namespace test {

class ParticipantsFixture : public ModelFixture {
protected:
    LogCapture log;
    ScenarioFeeder feeder;

    ParticipantsFixture() {
        initSelf();
        feeder.route<signaling::ParticipantJoined>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ParticipantAdded>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::Hungup>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::MediaSettingsChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ParticipantStateChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ParticipantsStateChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::RolesChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::PinParticipant>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::FeedbackReceived>([this](const auto& m) { model.update(m); });
    }

    // What the model said, for a failed test.
    void TearDown() override {
        if (HasFailure()) {
            ADD_FAILURE() << "log:\n" << log.joined();
        }
    }

    // A remote participant USER `id` as the server would describe it.
    static signaling::Participant remote(std::int64_t id, std::optional<std::string> externalId = std::nullopt) {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        if (externalId) {
            p.externalId = signaling::ExternalId{*externalId, ExternalIdType::ORBO};
        }
        return p;
    }

    void add(std::int64_t id, std::optional<std::string> externalId = std::nullopt) {
        model.storeChangedParticipant(remote(id, std::move(externalId)));
    }

    bool has(std::int64_t id) const { return model.getParticipantMap().contains(user(id)); }
    const ParticipantRecord& record(std::int64_t id) const { return model.getParticipantMap().at(user(id)); }
    ParticipantRecord& mutableRecord(std::int64_t id) { return ParticipantsProbe::participants(model).at(user(id)); }

    bool logged(const std::string& line) const {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t countLogged(const std::string& line) const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Whether an assertion report with this expression and message was logged.
    bool asserted(const std::string& expression, const std::string& message) const {
        const std::string prefix = "critical: Assertion failed \"" + message + "\" (" + expression + ")";
        const auto lines = log.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.starts_with(prefix); });
    }

    // The internal key every ParticipantUpdated of the log carries, in order.
    std::vector<ParticipantKeyCommon> updatedKeys() const {
        std::vector<ParticipantKeyCommon> keys;
        for (const auto& event : events.all<events::ParticipantUpdated>()) keys.push_back(event.state.key);
        return keys;
    }
};

}  // namespace test
}  // namespace vadiz
