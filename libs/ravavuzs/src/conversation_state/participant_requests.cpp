// The application's request for every participant's state, and the small
// writers that mirror the local user's switches into the local record.

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {

std::shared_ptr<events::ParticipantUpdateBatch> ConversationState::makeAllParticipantsBatch() const {
    if (!m_isConnected) {
        return nullptr;
    }
    auto batch = std::make_shared<events::ParticipantUpdateBatch>();
    batch->reserve(m_participants.size());
    for (const auto& [key, record] : m_participants) {
        batch->append(toParticipantState(record));
    }
    return batch;
}

void ConversationState::deferParticipantUpdates() {
    // The snapshot may have arrived between the caller's shared and
    // exclusive lock; then the answer is due now.
    if (m_isConnected) {
        flushParticipantUpdates();
        return;
    }
    m_participantUpdatesPending = true;
}

void ConversationState::flushParticipantUpdates() {
    auto batch = makeAllParticipantsBatch();
    if (batch && !batch->empty()) {
        m_eventDispatcher.dispatch(std::move(batch));
    }
}

std::set<std::string> ConversationState::getSelfEnabledMediaNames() const {
    std::set<std::string> names;
    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        return names;
    }
    const auto& media = self->second.participant.mediaSettings;
    if (isOn(media.isVideoEnabled)) names.insert("CAMERA");
    if (isOn(media.isScreenSharingEnabled)) names.insert("SCREEN");
    if (isOn(media.isAnimojiEnabled)) names.insert("ANIMOJI");
    if (isOn(media.isAudioEnabled)) names.insert("MICROPHONE");
    return names;
}

void ConversationState::setParticipantStateFlags(signaling::Participant& participant) const {
    if (!participant.participantState) {
        participant.participantState.emplace();
    }
    auto& values = participant.participantState->state;
    if (m_handState) {
        values["hand"] = *m_handState ? "1" : "0";
    }
    if (m_drawAttentionState) {
        values["drat"] = *m_drawAttentionState ? "1" : "0";
    }
}

void ConversationState::refreshSelfParticipantState() {
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return;
    }
    setParticipantStateFlags(self->second.participant);
}


void ConversationState::applyMicrophoneToTransport() {
    if (m_mediaFlags.microphone != m_appliedMediaFlags.microphone) {
        m_owner.setMicrophoneEnabled(m_mediaFlags.microphone);
    }
}

void ConversationState::applyCameraToTransport() {
    if (m_mediaFlags.camera != m_appliedMediaFlags.camera) {
        m_owner.setCameraEnabled(m_mediaFlags.camera);
    }
}

void ConversationState::applyScreencastToTransport() {
    if (m_mediaFlags.screencast == m_appliedMediaFlags.screencast &&
        m_mediaFlags.fastScreencast == m_appliedMediaFlags.fastScreencast) {
        return;
    }
    if (m_mediaFlags.fastScreencast) {
        m_owner.setFastScreencastEnabled(m_mediaFlags.screencast);
    } else {
        m_owner.setScreencastEnabled(m_mediaFlags.screencast);
    }
}

}  // namespace vadiz
