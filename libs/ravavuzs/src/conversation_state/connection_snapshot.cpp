// The whole conversation as the server describes it: "connection" (on every
// signaling connection) and "promote-participant" bring the model in line
// with the server, adding, updating and removing participants, movies, the
// pin, the record and speech recognition, and the options and feature
// tables; "options-changed" and "topology-changed" update single parts.
// Runs on the internal task queue under the SDK state's exclusive lock.

#include <chrono>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"
#include "vadiz/eventual_metrics/metrics_types_convert.h"
#include "vadiz/metrics/metrics_manager.h"

namespace vadiz {
namespace {

std::string contextOf(std::string_view wireName) { return fmt::format("'{}' notification", wireName); }

std::int64_t wallClockUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The movie keys a participant's share infos name; entries whose initiator
// or source cannot form a key are left for the movie handling to report.
void collectMovieKeys(const signaling::Participant& participant, std::unordered_set<VideoStreamKeyInternal>& seen) {
    if (!participant.movieShareInfos) {
        return;
    }
    for (const auto& info : *participant.movieShareInfos) {
        if (const auto key = rooms_detail::movieKeyOf(info)) {
            seen.insert(*key);
        }
    }
}

}  // namespace

void ConversationState::reportTopologyChanged() {
    m_metricsManager.reportEvent(metrics::MetricEvent::TOPOLOGY_CHANGED,
                                 metrics::ExtraData{toMetricsTopology(m_topology)}, 0);
}

template <class T>
void ConversationState::updateConversation(const T& message, std::unordered_set<ParticipantKeyInternal>* changedKeys) {
    constexpr bool isConnection = std::is_same_v<T, signaling::Connection>;
    const std::string context = contextOf(T::kWireName);
    const signaling::Conversation* conversation = nullptr;
    if constexpr (isConnection) {
        conversation = &message.conversation;
    } else {
        if (!message.conversation) {
            spdlog::critical("Received {} without 'conversation' field", context);
            return;
        }
        conversation = &*message.conversation;
    }

    // A promotion is applied like a first snapshot.
    const bool wasConnected = isConnection ? m_isConnected : false;
    const bool force = !wasConnected;

    setConversationOptions(conversation->options.value_or(std::vector<signaling::ConversationOption>{}), force);
    setConversationMuteStates(conversation->muteStates.value_or(signaling::MuteStates{}), force);
    setFeatureSet(conversation->features.value_or(std::vector<signaling::Feature>{}));
    setFeaturesPerRole(conversation->featuresPerRole.value_or(FeaturesPerRole{}), force);

    m_topology = conversation->topology;
    reportTopologyChanged();

    // Everybody the snapshot lists, with the session room they were listed in.
    struct Listed {
        const signaling::Participant* participant;
        std::optional<RoomId> roomId;
    };
    std::vector<Listed> listed;
    if (conversation->participants) {
        for (const auto& participant : *conversation->participants) {
            listed.push_back({&participant, std::nullopt});
        }
    }
    if constexpr (isConnection) {
        if (message.rooms) {
            for (const auto& room : message.rooms->rooms) {
                if (!room.participants || !room.participants->participants) {
                    continue;
                }
                for (const auto& participant : *room.participants->participants) {
                    listed.push_back({&participant, room.id});
                }
            }
        }
    }

    std::unordered_set<ParticipantKeyInternal> seenKeys;
    seenKeys.reserve(listed.size());
    std::unordered_set<VideoStreamKeyInternal> seenMovies;
    m_offlineRoomAssignments.clear();
    std::unordered_set<ParticipantKeyInternal> localKeys;
    std::unordered_set<ParticipantKeyInternal>& changed = changedKeys ? *changedKeys : localKeys;
    changed.reserve(changed.size() + listed.size());

    std::optional<SelfUpdate> selfUpdate;
    for (const auto& [participant, roomId] : listed) {
        const ParticipantKeyInternal key = participantKeyOf(*participant);
        seenKeys.insert(key);
        collectMovieKeys(*participant, seenMovies);
        if (key == m_selfKey) {
            selfUpdate = updateSelfParticipant(*participant, wasConnected);
            continue;
        }
        const auto existing = m_participants.find(key);
        if (existing != m_participants.end() && !roomId && existing->second.inRoom) {
            // Listed in the main conversation: no longer inside a room; an
            // administrator also loses the assignment.
            existing->second.inRoom = false;
            if (rooms_detail::isAdmin(*participant)) {
                existing->second.roomId = kMainRoomId;
            }
        }
        storeChangedParticipant(*participant, &changed);
    }

    for (const auto& [participant, roomId] : listed) {
        if (!participant->movieShareInfos) {
            continue;
        }
        for (const auto& info : *participant->movieShareInfos) {
            applyMovieShareInfo(info, roomId);
        }
    }

    for (auto it = m_participants.begin(); it != m_participants.end();) {
        const bool restricted = it->second.participant.restricted.value_or(false);
        if (restricted || seenKeys.count(it->first) != 0 || it->first == m_selfKey) {
            ++it;
            continue;
        }
        changed.erase(it->first);
        it = eraseParticipant(it, signaling::HangupReason::HUNGUP);
    }

    if (selfUpdate) {
        completeSelfUpdate(std::move(*selfUpdate));
    } else {
        spdlog::error("Received {} without self Participant object", context);
    }

    if (!changedKeys) {
        notifyParticipantsUpdated(changed);
    }

    for (auto it = m_movies.begin(); it != m_movies.end();) {
        if (seenMovies.count(it->first) != 0) {
            ++it;
        } else {
            it = eraseMovie(it);
        }
    }

    if (conversation->pinnedParticipantId) {
        const auto pinned = findParticipant(std::string_view(*conversation->pinnedParticipantId), T::kWireName);
        if (pinned != m_participants.end()) {
            applyPin(pinned->first, false, false, kMainRoomId);
        }
    }

    applyRecordInfo(kMainRoomId, conversation->recordInfo, message.stamp, getMainRecordSlot());

    if (message.stamp) {
        m_backendClockDiffMs = *message.stamp / 1'000'000 - wallClockUs() / 1'000;
    } else {
        m_backendClockDiffMs = 0;
    }
    spdlog::info("Time difference between backend clock and local clock = {} ms", m_backendClockDiffMs);

    applyAsrInfo(std::nullopt, conversation->asrInfo, m_asrInfo, context);
}

template void ConversationState::updateConversation(const signaling::Connection&,
                                                    std::unordered_set<ParticipantKeyInternal>*);
template void ConversationState::updateConversation(const signaling::PromoteParticipant&,
                                                    std::unordered_set<ParticipantKeyInternal>*);

void ConversationState::update(const signaling::Connection& message) {
    const std::string context = contextOf(signaling::Connection::kWireName);
    std::unordered_set<ParticipantKeyInternal> changed;
    updateConversation(message, &changed);

    for (auto& [key, record] : m_participants) {
        if (!record.participant.roles) {
            record.participant.roles.emplace();
        }
    }

    if (message.chatRoom) {
        updateChatRoom(*message.chatRoom, context);
    }

    if (const auto self = m_participants.find(m_selfKey);
        !m_isConnected && self != m_participants.end() &&
        self->second.participant.state == signaling::ParticipantCallState::ACCEPTED) {
        notifyCallConnected();
    }

    if (message.rooms) {
        applyRooms(message.rooms->rooms, message.stamp, changed, context);
        const auto roomId = message.rooms->roomId;
        // Looked up only now: the room pass may have changed the table.
        const auto self = m_participants.find(m_selfKey);
        if (roomId && *roomId != kMainRoomId && self != m_participants.end()) {
            self->second.roomId = *roomId;
            self->second.inRoom = true;
            reevaluateSelfMediaInRoom();
        }
    } else {
        const RoomIdSet deleted = dropAllRooms(changed);
        notifyParticipantsUpdated(changed);
        notifyRoomsDeleted(deleted);
    }

    const bool wasConnected = m_isConnected;
    m_isConnected = true;
    if (!wasConnected) {
        m_metricsManager.reportEvent(metrics::MetricEvent::CONVERSATION_CONNECTED, 0);
    }
    if (m_participantUpdatesPending) {
        m_participantUpdatesPending = false;
        flushParticipantUpdates();
    }
}

void ConversationState::reevaluateSelfMediaInRoom() {
    auto& self = getSelfData();
    const vadiz::MediaFlags disabled = adjustMediaSettings(m_isConnected, &self.participant.mediaSettings);
    writeMediaFlags(self.participant);
    setParticipantStateFlags(self.participant);
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(self));
    publishSelfMediaState(false);
    applyMicrophoneToTransport();
    applyCameraToTransport();
    applyScreencastToTransport();
    if (disabled.any()) {
        m_eventDispatcher.dispatch(disableSelfMedia(disabled));
    }
}

void ConversationState::update(const signaling::PromoteParticipant& message) {
    if (message.demote.value_or(false)) {
        auto& self = getSelfData();
        updateParticipantFlag(self, self.participant.restricted, true);
        return;
    }
    updateConversation(message, nullptr);
}

void ConversationState::update(const signaling::OptionsChanged& message) {
    setConversationOptions(message.options.value_or(std::vector<signaling::ConversationOption>{}), true);
}

void ConversationState::update(const signaling::TopologyChanged& message) {
    m_topology = message.topology;
    reportTopologyChanged();
}

void ConversationState::setConversationOptions(const std::vector<signaling::ConversationOption>& options,
                                               bool force) {
    std::unordered_set<signaling::ConversationOption> next(options.begin(), options.end());
    if (!force && next == m_conversationOptions) {
        return;
    }
    m_conversationOptions = std::move(next);
    m_eventDispatcher.dispatch(makeConversationOptionsEvent());
}

bool ConversationState::updateParticipantFlag(ParticipantRecord& record, std::optional<bool>& field,
                                              std::optional<bool> value) {
    if (field == value) {
        return false;
    }
    field = value;
    m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
    return true;
}

void ConversationState::notifyCallConnected() {
    auto event = std::make_shared<events::CallConnected>();
    event->conversationId = m_conversationId;
    m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz
