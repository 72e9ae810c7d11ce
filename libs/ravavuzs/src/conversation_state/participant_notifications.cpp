// What the server tells about one participant: arrivals, hang-ups, media
// settings and the small per-participant state flags, and the lookups every
// other handler uses to find the participant a message names.

#include <memory>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"
#include "vadiz/metrics/metrics_manager.h"

namespace vadiz {
namespace {

constexpr std::int32_t kMetricScreencastStarted = 7;

// "'participant-joined' notification", built once per type.
template <class Message>
const std::string& notificationName() {
    static const std::string name = fmt::format("'{}' {}", Message::kWireName, "notification");
    return name;
}

ParticipantKeyInternal keyOf(std::int64_t id, signaling::ParticipantType type,
                             const std::optional<std::int8_t>& deviceIdx) {
    return ParticipantKeyInternal{id, static_cast<ParticipantType>(type), deviceIdx.value_or(0)};
}

bool flagOn(const std::optional<signaling::ParticipantStateRecord>& state, const char* name) {
    if (!state) {
        return false;
    }
    const auto it = state->state.find(name);
    return it != state->state.end() && it->second == "1";
}

template <class Map>
auto findByKey(Map& participants, const ParticipantKeyInternal& key, std::string_view context) {
    const auto it = participants.find(key);
    if (it == participants.end()) {
        spdlog::error("Received {} for non-existing {}", context, toString(key));
    }
    return it;
}

template <class Map>
auto findByWireId(Map& participants, std::string_view wireId, std::string_view context) {
    const auto key = parseParticipantKeyInternal(wireId);
    if (!key) {
        spdlog::error("Received {} with invalid CompositeEntityId: '{}'", context, wireId);
        return participants.end();
    }
    return findByKey(participants, *key, context);
}

}  // namespace

ConversationState::ParticipantMap::iterator ConversationState::findParticipant(const ParticipantKeyInternal& key,
                                                                               std::string_view context) {
    return findByKey(m_participants, key, context);
}

ConversationState::ParticipantMap::const_iterator ConversationState::findParticipant(
    const ParticipantKeyInternal& key, std::string_view context) const {
    return findByKey(m_participants, key, context);
}

ConversationState::ParticipantMap::iterator ConversationState::findParticipant(std::string_view wireId,
                                                                               std::string_view context) {
    return findByWireId(m_participants, wireId, context);
}

ConversationState::ParticipantMap::const_iterator ConversationState::findParticipant(std::string_view wireId,
                                                                                     std::string_view context) const {
    return findByWireId(m_participants, wireId, context);
}

void ConversationState::storeParticipant(signaling::Participant participant, bool emit) {
    const ParticipantKeyInternal key = participantKeyOf(participant);
    std::optional<signaling::ExternalId> externalId = participant.externalId;
    ParticipantRecord record;
    record.conversation = this;
    record.participant = std::move(participant);
    const auto stored = insertOrUpdate(key, std::move(externalId), std::move(record)).first;
    if (emit) {
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(stored->second));
    }
}

void ConversationState::storeParticipants(const std::vector<signaling::Participant>& participants,
                                          std::unordered_set<ParticipantKeyInternal>& changedKeys) {
    if (participants.empty()) {
        return;
    }
    changedKeys.reserve(changedKeys.size() + participants.size());
    for (const auto& participant : participants) {
        // The local participant is described by its own paths; a list must
        // not overwrite the switches it keeps.
        if (participantKeyOf(participant) == m_selfKey) {
            continue;
        }
        storeChangedParticipant(participant, &changedKeys);
    }
}

void ConversationState::update(const signaling::ParticipantJoined& message) {
    const auto& context = notificationName<signaling::ParticipantJoined>();
    const ParticipantKeyInternal key = participantKeyOf(message.participant);
    storeParticipant(message.participant, false);

    const auto it = findParticipant(key, context);
    if (!VADIZ_ASSERT(it != m_participants.end())) {
        return;
    }
    // Held by reference: the movie handling may grow the tables, which
    // moves iterators but never the records.
    ParticipantRecord& record = it->second;
    if (const auto& infos = record.participant.movieShareInfos) {
        for (const auto& info : *infos) {
            applyMovieShareInfo(info, std::nullopt);
        }
    }

    // A room assignment made while the participant was away applies now; it
    // is back in the main room until it enters the session room.
    if (const auto offline = m_offlineRoomAssignments.find(key); offline != m_offlineRoomAssignments.end()) {
        record.roomId = offline->second;
        record.inRoom = false;
        m_offlineRoomAssignments.erase(offline);
    }
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
}

void ConversationState::update(const signaling::ParticipantAdded& message) {
    storeParticipant(message.participant, true);
}

void ConversationState::update(const signaling::Hungup& message) {
    removeParticipant(keyOf(message.participantId, message.participantType, message.deviceIdx), message.reason);
}

void ConversationState::update(const signaling::MediaSettingsChanged& message) {
    const ParticipantKeyInternal key = keyOf(message.participantId, message.participantType, message.deviceIdx);
    const auto it = m_participants.find(key);
    if (it == m_participants.end()) {
        spdlog::error("Received {} for non-existing {}", notificationName<signaling::MediaSettingsChanged>(),
                      toString(key));
        return;
    }
    auto& settings = it->second.participant.mediaSettings;
    if (!isOn(settings.isScreenSharingEnabled) && isOn(message.mediaSettings.isScreenSharingEnabled)) {
        m_metricsManager.reportEvent(kMetricScreencastStarted, static_cast<std::uint64_t>(hash_value(key)));
    }
    settings = message.mediaSettings;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(it->second));
}

void ConversationState::update(const signaling::ParticipantStateChanged& message) {
    const ParticipantKeyInternal key = keyOf(message.participantId, message.participantType, message.deviceIdx);
    if (key == m_selfKey) {
        applySelfHandRule(message.participantState);
    }
    const auto it = m_participants.find(key);
    if (it == m_participants.end()) {
        spdlog::error("Received {} for non-existing {}", notificationName<signaling::ParticipantStateChanged>(),
                      toString(key));
        return;
    }
    it->second.participant.participantState = message.participantState;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(it->second));
}

void ConversationState::update(const signaling::ParticipantsStateChanged& message) {
    for (const auto& entry : message.participants) {
        const auto it = findParticipant(entry.id, signaling::ParticipantsStateChanged::kWireName);
        if (it == m_participants.end()) {
            spdlog::error("Received a non-existing {} party in {}", entry.id,
                          notificationName<signaling::ParticipantsStateChanged>());
            continue;
        }
        if (it->first == m_selfKey) {
            applySelfHandRule(entry.participantState);
        }
        it->second.participant.participantState = entry.participantState;
        m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(it->second));
    }
}

bool ConversationState::isHandRaised(const std::optional<signaling::ParticipantStateRecord>& state) {
    return flagOn(state, "hand");
}

void ConversationState::refreshSelfHandStates(const std::optional<signaling::ParticipantStateRecord>& state) {
    // A flag the local user never touched stays unknown; one it did follows
    // the server.
    const auto refresh = [&state](std::optional<bool>& flag, const char* name) {
        if (flagOn(state, name)) {
            flag = true;
        } else if (flag) {
            flag = false;
        }
    };
    refresh(m_handState, "hand");
    refresh(m_drawAttentionState, "drat");
}

void ConversationState::applySelfHandRule(const std::optional<signaling::ParticipantStateRecord>& state) {
    if (m_handState.value_or(false) && !isHandRaised(state)) {
        auto event = std::make_shared<events::HandLowered>();
        event->conversationId = m_conversationId;
        m_eventDispatcher.dispatch(std::move(event));
    }
    refreshSelfHandStates(state);
}

}  // namespace vadiz
