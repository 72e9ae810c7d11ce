#pragma once

// What the media tests share: the model fixture with a feeder wired to the
// media notifications, helpers that build participants with roles, mute
// states and unmute options, and a capture of the default logger's lines
// (the permission decisions and assertion reports are log lines).

#include <spdlog/spdlog.h>

#include <string>
#include <vector>

#include "model_fixture.h"
#include "test_support/log_capture.h"

namespace vadiz::test {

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

    test_support::LogCapture log{spdlog::level::trace, test_support::LogCapture::Echo::Off};
    ScenarioFeeder feeder;

    // Reports of an UNKNOWN media type handed to an accessor.
    std::size_t unknownMediaReports() const {
        return log.countContaining("UNKNOWN enum value must not be used");
    }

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
