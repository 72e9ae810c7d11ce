#pragma once

// What the tests of activity, movies, records and chat share: the model with
// the local participant USER 1, a few remote participants, a log capture,
// and a scenario feeder that routes the notifications these handlers read to
// the model the way the notification handlers of the call implementation do.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "../common/log_capture.h"
#include "model_fixture.h"
#include "vadiz/transport/messages.h"

namespace vadiz::test {

class ActivityFixture : public ModelFixture {
protected:
    LogCapture log;
    ScenarioFeeder feeder;

    ActivityFixture() {
        initSelf();
        feeder.route<signaling::StalledActivity>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::AudioActivity>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::SpeakerChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::AcceptedCall>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::CustomData>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ChatMessage>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ParticipantAnimojiChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::DecorativeParticipantIdChanged>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::MovieShareStarted>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::MovieShareStopped>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::RecordStarted>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::RecordStopped>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ASRStarted>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ASRStopped>([this](const auto& m) { model.update(m); });
    }

    // A remote participant USER `id`, optionally with an external id text.
    void addParticipant(std::int64_t id, std::optional<std::string> externalId = std::nullopt,
                        std::int8_t device = 0) {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        if (device != 0) {
            p.deviceIdx = device;
        }
        if (externalId) {
            p.externalId = signaling::ExternalId{*externalId, ExternalIdType::ORBO};
        }
        model.storeChangedParticipant(std::move(p));
    }

    const ParticipantRecord& record(std::int64_t id) const { return model.getParticipantMap().at(user(id)); }

    static std::string cameraToken(std::int64_t id) {
        return toStreamToken(VideoStreamKeyInternal(VideoSourceType::CAMERA, user(id)));
    }

    // Announces compacted ids the way the media server does.
    void mapIds(std::initializer_list<std::pair<std::string, std::int32_t>> entries) {
        transport::IDMappings mappings;
        mappings.type = transport::IDMappings::kTypeId;
        for (const auto& [text, id] : entries) {
            mappings.composite2compactIDs[text] = id;
        }
        model.update(mappings);
    }

    // Whether an error line with exactly this text was logged.
    bool loggedError(const std::string& text) const { return logged("error: " + text); }
    bool logged(const std::string& line) const {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::size_t errorCount() const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("error: ", 0) == 0;
        }));
    }

    // The key of each ParticipantUpdated, in order.
    std::vector<ParticipantKeyCommon> updatedKeys() const {
        std::vector<ParticipantKeyCommon> keys;
        for (const auto& event : events.all<events::ParticipantUpdated>()) {
            keys.push_back(event.state.key);
        }
        return keys;
    }

    static ParticipantKeyCommon common(std::int64_t id) { return ParticipantKeyCommon(user(id)); }
};

}  // namespace vadiz::test
