// Administrators muting and unmuting participants, one or all at once, in the
// main conversation or in a session room.

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/conversation_state.h"

namespace vadiz {
namespace {

constexpr std::string_view kMuteParticipant = "mute-participant";

// The key that stands for "no administrator known", in the client's key form.
ParticipantKeyCommon emptyKeyFor(std::uint8_t mode) {
    switch (mode) {
        case 0:
            return ParticipantKeyCommon(ParticipantKeyInternal{});
        case 1:
            return ParticipantKeyCommon(ParticipantKeyExternal{});
        case 2:
            return ParticipantKeyCommon(ParticipantKeyOrbo{});
        default:
            return ParticipantKeyCommon{};
    }
}

vadiz::MediaFlags flagsOf(const std::vector<signaling::MediaType>& media) {
    vadiz::MediaFlags flags;
    for (const auto type : media) {
        ConversationState::getMediaFlag(flags, type) = true;
    }
    return flags;
}

// The entries of `source` for the listed media; everything else absent.
signaling::MuteStates pickMuteStates(const std::optional<signaling::MuteStates>& source,
                                     const std::optional<std::vector<signaling::MediaType>>& media) {
    signaling::MuteStates picked;
    if (!media) {
        return picked;
    }
    for (const auto type : *media) {
        auto& entry = ConversationState::getMuteState(picked, type);
        entry = source ? ConversationState::getMuteState(*source, type) : std::nullopt;
    }
    return picked;
}

// Forgets what an administrator set for one participant in `room`.
void clearMuteData(ParticipantRecord& record, RoomId room) {
    if (room != kMainRoomId) {
        record.roomOverrides.erase(room);
    } else {
        record.participant.muteStates.reset();
        record.participant.unmuteOptions.reset();
    }
}

bool isRestricted(const ParticipantRecord& record) { return record.participant.restricted.value_or(false); }

}  // namespace

void ConversationState::update(const signaling::MuteParticipant& message) {
    const bool isUnmute = message.unmute.value_or(false);
    const bool isMuteAll = message.muteAll.value_or(false);
    const bool stateUpdated = message.stateUpdated.value_or(false);
    const RoomId room = message.roomId.value_or(kMainRoomId);
    const std::vector<signaling::MediaType> noMedia;
    const auto& mediaOptions = message.mediaOptions ? *message.mediaOptions : noMedia;

    ParticipantKeyCommon initiator = emptyKeyFor(m_owner.getParticipantKeyMode());
    ParticipantKeyInternal adminKey;
    if (message.adminId) {
        const auto admin = findParticipant(*message.adminId, kMuteParticipant);
        if (admin != m_participants.end()) {
            initiator = toCommonKey(admin->second.participant);
            adminKey = admin->first;
        }
    }

    // Re-checks the local switches against the new mute data, then tells the
    // server and the transport.
    const auto reapplySelfMedia = [&] {
        adjustMediaFlags(isUnmute, mediaOptions);
        refreshSelfMediaSettings();
        publishSelfMediaState(true);
        applyMediaFlagsToTransport();
    };

    // Tells the local user which media it may (or is asked to) switch on
    // again; only for an unmute that concerns it where it is now.
    const auto announceAllowed = [&] {
        const auto self = m_participants.find(m_selfKey);
        if (self == m_participants.end() || isRestricted(self->second) || room != getCurrentRoomId(m_selfKey)) {
            return;
        }
        auto& record = self->second;
        if (message.requestedMedia) {
            auto flags = flagsOf(*message.requestedMedia);
            if (isMuteAll) {
                const auto& own = room != kMainRoomId ? record.roomOverrides[room].muteStates
                                                      : record.participant.muteStates;
                for (const auto type : *message.requestedMedia) {
                    if (own && getMuteState(*own, type) == signaling::ConversationMuteState::MUTE_PERMANENT) {
                        getMediaFlag(flags, type) = false;
                    }
                }
            }
            if (flags.any()) {
                emitMediaAllowed(flags, initiator, true, isMuteAll, message.roomId);
            }
        } else if (const auto flags = flagsOf(mediaOptions); flags.any()) {
            emitMediaAllowed(flags, initiator, false, isMuteAll, message.roomId);
        }
    };

    if (!isMuteAll) {
        const auto target = message.participantId ? findParticipant(*message.participantId, kMuteParticipant)
                                                  : m_participants.find(m_selfKey);
        if (target == m_participants.end()) {
            return;
        }
        auto& record = target->second;
        const bool isSelf = participantKeyOf(record.participant) == m_selfKey;

        if (stateUpdated) {
            if (room != kMainRoomId) {
                record.roomOverrides[room] = ParticipantRecord::RoomOverride{message.muteStates, message.unmuteOptions};
            } else {
                record.participant.muteStates = message.muteStates;
                record.participant.unmuteOptions = message.unmuteOptions;
            }

            if (isSelf && !mediaOptions.empty()) {
                // A mute aimed at a room the local user is not in waits in
                // the room override until the user enters it.
                if (room == getCurrentRoomId(m_selfKey)) {
                    reapplySelfMedia();
                    if (!isUnmute && !isRestricted(record)) {
                        const auto& stored =
                            room != kMainRoomId ? record.roomOverrides[room].muteStates : record.participant.muteStates;
                        emitMediaDisabled(pickMuteStates(stored, message.mediaOptions), initiator, false,
                                          message.roomId);
                    }
                }
            } else {
                m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(record));
            }
        }

        if (isSelf && isUnmute) {
            announceAllowed();
        }
        return;
    }

    if (stateUpdated) {
        auto& states = muteStatesFor(room);
        states = message.muteStates.value_or(signaling::MuteStates{});
        emitConversationMuteStatesUpdated(states, message.roomId);
        const signaling::MuteStates written = states;

        auto batch = std::make_shared<events::ParticipantUpdateBatch>();
        batch->reserve(m_participants.size());
        for (auto& [key, record] : m_participants) {
            if (key != m_selfKey) {
                clearMuteData(record, room);
                batch->append(toParticipantState(record));
                continue;
            }
            // The administrator who acted keeps what it set for itself.
            if (adminKey == m_selfKey) {
                continue;
            }
            clearMuteData(record, room);
            if (room != getCurrentRoomId(m_selfKey)) {
                continue;
            }
            reapplySelfMedia();
            if (!isUnmute && !isRestricted(record)) {
                emitMediaDisabled(pickMuteStates(written, message.mediaOptions), initiator, true, message.roomId);
            }
        }
        m_eventDispatcher.dispatch(std::move(batch));
    }

    if (isUnmute) {
        announceAllowed();
    }
}

void ConversationState::update(const signaling::ForceMediaSettingsChange& message) {
    // The local switches follow the user and the administrators' mute
    // rules only; the server's forced settings are noted, not applied.
    spdlog::info("Received 'force-media-settings-change' notification (reason {}); local media settings are kept",
                 static_cast<int>(message.reason));
}

void ConversationState::emitMediaDisabled(const signaling::MuteStates& muteStates, ParticipantKeyCommon initiator,
                                          bool byMuteAll, std::optional<RoomId> roomId) {
    auto event = std::make_shared<events::MediaDisabled>();
    event->muteStates = toPublicMuteStates(muteStates);
    event->initiator = std::move(initiator);
    event->byMuteAll = byMuteAll;
    event->roomId = roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

void ConversationState::emitMediaAllowed(const vadiz::MediaFlags& media, ParticipantKeyCommon initiator,
                                         bool requested, bool byMuteAll, std::optional<RoomId> roomId) {
    auto event = std::make_shared<events::MediaAllowed>();
    event->media = media;
    event->initiator = std::move(initiator);
    event->requested = requested;
    event->byMuteAll = byMuteAll;
    event->roomId = roomId;
    m_eventDispatcher.dispatch(std::move(event));
}

}  // namespace vadiz
