// The local participant: the server's record of it with the local user's own
// switches laid over, its publication to the server, its network status from
// the signaling and transport connections, the answers to the local user's
// conversation-option commands, and the record clock.
// Runs on the internal task queue under the SDK state's exclusive lock; the
// two clock getters need only the shared one.

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "room_helpers.h"
#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {
namespace {

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ConversationState::SelfUpdate ConversationState::updateSelfParticipant(const signaling::Participant& participant,
                                                                       bool wasConnected) {
    VADIZ_ASSERT_MSG(participantKeyOf(participant) == m_selfKey, "Trying to update non-self participant");
    storeParticipant(participant, false);

    SelfUpdate result;
    result.disabled = adjustMediaSettings(wasConnected, &participant.mediaSettings);

    const auto self = m_participants.find(participantKeyOf(participant));
    if (self == m_participants.end()) {
        return result;
    }
    // The local switches win over what the server last heard of them.
    writeMediaFlags(self->second.participant);
    result.event = makeParticipantUpdatedEvent(self->second);
    return result;
}

void ConversationState::completeSelfUpdate(SelfUpdate update) {
    if (update.event) {
        m_eventDispatcher.dispatch(std::move(update.event));
    }
    publishSelfMediaState(false);
    publishSelfState(false);

    applyMicrophoneToTransport();
    applyCameraToTransport();
    applyScreencastToTransport();

    if (update.disabled.any()) {
        m_eventDispatcher.dispatch(disableSelfMedia(update.disabled));
    }
}

void ConversationState::publishSelfState(bool emitUpdate) {
    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        return;
    }
    const auto& record = self->second;
    if (emitUpdate) {
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    }
    if (record.participant.restricted.value_or(false)) {
        return;
    }
    signaling::ChangeParticipantStateCommand command;
    command.participantState = record.participant.participantState.value_or(signaling::ParticipantStateRecord{});
    m_owner.requestChangeParticipantState(command, {});
}

void ConversationState::setConversationOption(signaling::ConversationOption option, bool enabled) {
    if (enabled) {
        m_conversationOptions.insert(option);
    } else {
        m_conversationOptions.erase(option);
    }
    m_eventDispatcher.dispatch(makeConversationOptionsEvent());
}

void ConversationState::updateSelfNetworkStatus() {
    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        return;
    }
    const auto* server = std::get_if<events::ServerTransportReconnect>(&m_transportState);
    std::uint8_t status = ParticipantRecord::GOOD;
    if (!m_signalingConnected || (server && !server->connected)) {
        status = ParticipantRecord::STALLED;
    } else if (const auto* samples = std::get_if<ParticipantRecord::DirectSamples>(&self->second.networkQuality)) {
        // Our own direct link is judged by its samples, a peer's is not.
        const bool rttFine = m_networkStatusThresholds.stalledRttMs >= std::max(samples->localRtt, samples->remoteRtt);
        const bool lossFine =
            m_networkStatusThresholds.stalledLoss >= std::max(samples->localLoss, samples->remoteLoss);
        status = rttFine && lossFine ? ParticipantRecord::GOOD : ParticipantRecord::BAD;
    } else {
        status = networkStatusOf(self->second.networkQuality);
    }
    // Before the connection snapshot the local status is left alone.
    if (!m_isConnected) {
        return;
    }
    setNetworkStatus(self->second, status);
}

void ConversationState::onSignalingConnection(const events::SignalingConnection& event) {
    m_signalingConnected = event.connected;
    m_signalingReconnectTimedOut = event.reconnectTimedOut;
    updateSelfNetworkStatus();
}

void ConversationState::onServerTransportReconnect(const events::ServerTransportReconnect& event) {
    m_transportState = event;
    updateSelfNetworkStatus();
}

void ConversationState::onDirectTransportReconnect(const events::DirectTransportReconnect& event) {
    m_transportState = event;
    updateSelfNetworkStatus();
    markReconnectingPeers(event);
}

void ConversationState::markReconnectingPeers(const events::DirectTransportReconnect& event) {
    static const std::string context = fmt::format("'{}' event", "DirectTransportReconnect");
    std::unordered_set<ParticipantKeyInternal> reconnecting;
    reconnecting.reserve(event.peers.size());
    for (const auto& peer : event.peers) {
        const auto it = findParticipant(peer, context);
        if (it != m_participants.end() && peer != m_selfKey) {
            setNetworkStatus(it->second, ParticipantRecord::STALLED);
            reconnecting.insert(peer);
        }
    }
    replaceStalledSet(std::move(reconnecting));
}

std::int64_t ConversationState::getRecordDuration() const {
    if (!m_recordClockOffsetNs || !m_recordInfo) {
        return 0;
    }
    // The start and the offset come from the server: out-of-range values
    // saturate rather than overflow.
    const std::int64_t serverNowNs = rooms_detail::saturatingSub(steadyNowNs(), *m_recordClockOffsetNs);
    const std::int64_t startNs = rooms_detail::saturatingMul(m_recordInfo->recordStartTime, 1'000'000);
    return rooms_detail::saturatingSub(serverNowNs, startNs) / 1'000'000;
}

std::optional<std::int64_t> ConversationState::getServerTime() const {
    if (!m_recordClockOffsetNs) {
        return std::nullopt;
    }
    return rooms_detail::saturatingSub(steadyNowNs(), *m_recordClockOffsetNs);
}

}  // namespace vadiz
