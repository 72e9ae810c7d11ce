// The local user's media switches: what the user wants, what the transport
// reports it sends, what the server is told, and the re-checks that switch a
// medium off when the rules no longer allow it.

#include <algorithm>
#include <array>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {
namespace {

using signaling::MediaType;

constexpr std::array kAllMedia{MediaType::AUDIO, MediaType::VIDEO, MediaType::SCREEN_SHARING, MediaType::MOVIE_SHARING,
                               MediaType::AUDIO_SHARING};

void writeSwitches(signaling::MediaSettings& media, const ConversationState::MediaFlags& flags) {
    media.isAudioEnabled = flags.microphone;
    media.isVideoEnabled = flags.camera;
    media.isScreenSharingEnabled = flags.screencast;
    media.isFastScreenSharingEnabled = flags.fastScreencast;
    media.isAudioSharingEnabled = flags.audioSharing;
    media.isAnimojiEnabled = flags.animoji;
}

// What the server says the local user sends of a medium; movie sharing has
// no such setting.
bool serverReportsOn(const signaling::MediaSettings& media, MediaType type) {
    switch (type) {
        case MediaType::AUDIO:
            return isOn(media.isAudioEnabled);
        case MediaType::VIDEO:
            return isOn(media.isVideoEnabled);
        case MediaType::SCREEN_SHARING:
            return isOn(media.isScreenSharingEnabled);
        case MediaType::AUDIO_SHARING:
            return isOn(media.isAudioSharingEnabled);
        default:
            return false;
    }
}

// Switches off each wanted medium that `allowed` refuses and returns the
// media it switched off. Every medium is asked, in order, so each decision
// writes its line.
template <class Allowed>
vadiz::MediaFlags switchOffRefused(ConversationState::MediaFlags& wanted, Allowed allowed) {
    vadiz::MediaFlags disabled;
    for (const auto type : kAllMedia) {
        const bool permitted = allowed(type);
        bool& flag = ConversationState::getMediaFlag(wanted, type);
        if (flag && !permitted) {
            flag = false;
            ConversationState::getMediaFlag(disabled, type) = true;
        }
    }
    return disabled;
}

}  // namespace

void ConversationState::refreshSelfMediaSettings() {
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return;
    }
    writeSwitches(self->second.participant.mediaSettings, m_mediaFlags);
}

void ConversationState::writeMediaFlags(signaling::Participant& participant) const {
    writeSwitches(participant.mediaSettings, m_mediaFlags);
    setParticipantStateFlags(participant);
}

void ConversationState::applyMediaFlagsToTransport() {
    applyMicrophoneToTransport();
    applyCameraToTransport();
    applyScreencastToTransport();
}

void ConversationState::publishSelfMediaState(bool emitUpdate) {
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return;
    }
    const auto& record = self->second;
    if (emitUpdate) {
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    }
    // A user still waiting in the hall has nothing to tell the server.
    if (record.participant.restricted.value_or(false)) {
        return;
    }
    // The server hears what the transport really sends, not what the user
    // wants; the rest as the record has it.
    signaling::ChangeMediaSettingsCommand command;
    auto& media = command.mediaSettings;
    media = record.participant.mediaSettings;
    media.isAudioEnabled = m_appliedMediaFlags.microphone;
    media.isVideoEnabled = m_appliedMediaFlags.camera;
    media.isScreenSharingEnabled = m_appliedMediaFlags.screencast;
    media.isFastScreenSharingEnabled = m_appliedMediaFlags.fastScreencast;
    m_owner.requestChangeMediaSettings(command, {});
}

vadiz::MediaFlags ConversationState::adjustMediaFlags(bool ignoreList, const std::vector<signaling::MediaType>& list) {
    spdlog::info("Adjusting media settings");
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return {};
    }
    const auto& record = self->second;
    const auto& scope = muteStatesFor(getCurrentRoomId(m_selfKey));
    return switchOffRefused(m_mediaFlags, [&](MediaType type) {
        const bool strict = !ignoreList && std::find(list.begin(), list.end(), type) != list.end();
        return isMediaAllowed(record, scope, m_featuresPerRole, type, false, !strict, !strict, true);
    });
}

std::shared_ptr<events::MediaDisabled> ConversationState::disableSelfMedia(const vadiz::MediaFlags& disabled) const {
    auto event = std::make_shared<events::MediaDisabled>();
    event->byMuteAll = true;
    event->initiator = ParticipantKeyCommon{};
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return event;
    }
    const auto& record = self->second;
    const auto roomOverride = record.inRoom && record.roomId != kMainRoomId ? record.roomOverrides.find(record.roomId)
                                                                        : record.roomOverrides.end();
    const auto& own =
        roomOverride != record.roomOverrides.end() ? roomOverride->second.muteStates : record.participant.muteStates;
    const auto& scope = muteStatesFor(record.inRoom ? record.roomId : kMainRoomId);

    signaling::MuteStates states;
    for (const auto type : kAllMedia) {
        if (!getMediaFlag(disabled, type)) {
            continue;
        }
        // The participant's own entry names an administrator's act on this
        // user; otherwise it was the room's or the conversation's rule.
        if (own && getMuteState(*own, type)) {
            getMuteState(states, type) = getMuteState(*own, type);
            event->byMuteAll = false;
        } else if (getMuteState(scope, type)) {
            getMuteState(states, type) = getMuteState(scope, type);
        }
    }
    event->muteStates = toPublicMuteStates(states);
    if (record.inRoom) {
        event->roomId = record.roomId;
    }
    return event;
}

void ConversationState::resyncSelfMuteState() {
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return;
    }
    const auto disabled = adjustMediaFlags(false, {kAllMedia.begin(), kAllMedia.end()});
    writeMediaFlags(self->second.participant);
    publishSelfMediaState(true);
    applyMediaFlagsToTransport();
    if (disabled.any()) {
        m_eventDispatcher.dispatch(disableSelfMedia(disabled));
    }
}

void ConversationState::setMicrophoneEnabled(bool enabled) {
    if (enabled && !trySelfMediaEnable(MediaType::AUDIO)) {
        spdlog::warn("Tried to enable microphone without permission");
        return;
    }
    m_mediaFlags.microphone = enabled;
    refreshSelfMediaSettings();
    if (enabled == m_appliedMediaFlags.microphone) {
        return;
    }
    applyMediaFlagsToTransport();
}

void ConversationState::setMediaEnabled(std::optional<bool> screencast, std::optional<bool> fastScreencast,
                                        std::optional<bool> audioSharing, std::optional<bool> camera,
                                        std::optional<bool> animoji) {
    if (screencast) m_mediaFlags.screencast = *screencast;
    if (fastScreencast) m_mediaFlags.fastScreencast = *fastScreencast;
    if (audioSharing) m_mediaFlags.audioSharing = *audioSharing;
    if (camera) m_mediaFlags.camera = *camera;
    if (animoji) m_mediaFlags.animoji = *animoji;
    if (!screencast && !fastScreencast && !audioSharing && !camera && !animoji) {
        return;
    }
    refreshSelfMediaSettings();
    publishSelfMediaState(true);
}

void ConversationState::onMicrophoneStateChanged(bool enabled) {
    m_appliedMediaFlags.microphone = enabled;
    publishSelfMediaState(true);
    // Steer a transport that went its own way back to what the user wants;
    // switching on asks the permission again.
    if (enabled != m_mediaFlags.microphone) {
        setMicrophoneEnabled(m_mediaFlags.microphone);
    }
}

void ConversationState::onCameraStateChanged(bool enabled) {
    m_appliedMediaFlags.camera = enabled;
    publishSelfMediaState(true);
    applyCameraToTransport();
}

void ConversationState::onScreencastStateChanged(bool enabled, bool fast) {
    m_appliedMediaFlags.screencast = enabled;
    m_appliedMediaFlags.fastScreencast = fast;
    publishSelfMediaState(true);
    applyScreencastToTransport();
}

void ConversationState::setHandState(bool raised) {
    m_handState = raised;
    refreshSelfParticipantState();
    publishSelfState(true);
}

void ConversationState::setDrawAttentionState(bool state) {
    m_drawAttentionState = state;
    refreshSelfParticipantState();
    publishSelfState(true);
}

void ConversationState::setRealtimeASREnabled(bool enabled) {
    if (m_realtimeAsrEnabled == enabled) {
        return;
    }
    m_realtimeAsrEnabled = enabled;
    if (enabled) {
        m_eventDispatcher.dispatch(std::make_shared<events::RealtimeASRStarted>());
    } else {
        m_eventDispatcher.dispatch(std::make_shared<events::RealtimeASRStopped>());
    }
}

vadiz::MediaFlags ConversationState::adjustMediaSettings(bool allowSoftMute, const signaling::MediaSettings* settings) {
    spdlog::info("Adjusting media settings");
    const auto self = m_participants.find(m_selfKey);
    if (!VADIZ_ASSERT_MSG(self != m_participants.end(), "the local participant must exist")) {
        return {};
    }
    const auto& record = self->second;
    const auto& scope = muteStatesFor(record.inRoom ? record.roomId : kMainRoomId);
    return switchOffRefused(m_mediaFlags, [&](MediaType type) {
        // What the server already reports as sent stays on.
        return isMediaAllowed(record, scope, m_featuresPerRole, type, false, true, allowSoftMute, true) ||
               (settings && serverReportsOn(*settings, type));
    });
}

}  // namespace vadiz
