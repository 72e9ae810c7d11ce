// Session rooms: the room contexts, their lifecycle and the two room
// notifications, the "get-rooms" and "get-participant-list-chunk" requests
// and the room events.

#include <algorithm>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"
#include "vadiz/events/room_events.h"

namespace vadiz {

using rooms_detail::isSessionRoom;
using rooms_detail::saturatingSub;

std::pair<ConversationState::RoomMap::iterator, bool> ConversationState::getOrCreateRoom(RoomId roomId) {
    return m_rooms.try_emplace(roomId);
}

void ConversationState::updateRoom(const signaling::Room& room, RoomIdSet& updatedRooms, RoomIdSet& activatedRooms,
                                   RoomIdSet& deactivatedRooms, ParticipantKeySet& changedParticipants) {
    const RoomId roomId = room.id.value_or(kMainRoomId);
    if (roomId == kNoRoomId) {
        // -1 only ever marks a participant inside an untracked room; a
        // context under it would make that marker a real room.
        spdlog::error("Received room record with invalid roomId = {}; ignored", roomId);
        return;
    }

    if (roomId != kMainRoomId) {
        auto [entry, created] = getOrCreateRoom(roomId);
        RoomContext& context = entry->second;

        const std::optional<std::int64_t> localTimeout =
            room.timeoutMs ? std::optional<std::int64_t>(saturatingSub(*room.timeoutMs, m_backendClockDiffMs))
                           : std::nullopt;
        const bool timeoutChanged = localTimeout && context.timeoutMs != localTimeout;
        if (created || room.name || timeoutChanged) {
            updatedRooms.insert(roomId);
            if (room.name) {
                context.name = *room.name;
            }
            if (localTimeout) {
                context.timeoutMs = localTimeout;
            }
        }
        if (created) {
            spdlog::info("Created new room context for roomId = {}", roomId);
        }

        if (room.active) {
            if (*room.active) {
                if (!context.active) {
                    context.active = true;
                    activatedRooms.insert(roomId);
                }
            } else {
                deactivateRoom(entry, deactivatedRooms, changedParticipants);
            }
        }

        // A record without mute states clears the room's.
        signaling::MuteStates muteStates = room.muteStates.value_or(signaling::MuteStates{});
        if (created || muteStates != context.muteStates) {
            context.muteStates = muteStates;
            emitConversationMuteStatesUpdated(muteStates, roomId);
        }
    }

    if (room.pinnedParticipantId) {
        const auto pinned = findParticipant(*room.pinnedParticipantId, "updateRoom");
        if (pinned != m_participants.end()) {
            applyPin(pinned->first, false, false, roomId);
        }
    }
    if (room.removeParticipantIds && roomId != kMainRoomId) {
        applyRoomMemberIds(kNoRoomId, *room.removeParticipantIds, updatedRooms, changedParticipants, true, true,
                           roomId);
    }
    if (room.addParticipantIds) {
        applyRoomMemberIds(roomId, *room.addParticipantIds, updatedRooms, changedParticipants, true, true,
                           kMainRoomId);
    }
    if (room.participantIds) {
        applyRoomMemberIds(roomId, *room.participantIds, updatedRooms, changedParticipants, true, false,
                           kMainRoomId);
    }
    if (room.participants) {
        static const std::vector<signaling::Participant> kNone;
        const auto& members = room.participants->participants ? *room.participants->participants : kNone;
        applyRoomMembers(roomId, members, updatedRooms, changedParticipants, false, true, kMainRoomId);
    }
}

void ConversationState::activateRoom(RoomId roomId, RoomIdSet& activatedRooms) {
    const auto entry = m_rooms.find(roomId);
    if (entry == m_rooms.end()) {
        spdlog::error("Failed to activate room, unexpected roomId = {}", roomId);
        return;
    }
    activateRoom(entry, activatedRooms);
}

void ConversationState::activateRoom(RoomMap::iterator room, RoomIdSet& activatedRooms) {
    if (room == m_rooms.end()) {
        return;
    }
    if (room->first != kMainRoomId && !room->second.active) {
        room->second.active = true;
        activatedRooms.insert(room->first);
    }
}

void ConversationState::deactivateRoom(RoomId roomId, RoomIdSet& deactivatedRooms,
                                       ParticipantKeySet& changedParticipants) {
    const auto entry = m_rooms.find(roomId);
    if (entry == m_rooms.end()) {
        spdlog::error("Failed to deactivate room, unexpected roomId = {}", roomId);
        return;
    }
    deactivateRoom(entry, deactivatedRooms, changedParticipants);
}

void ConversationState::deactivateRoom(RoomMap::iterator room, RoomIdSet& deactivatedRooms,
                                       ParticipantKeySet& changedParticipants) {
    if (room == m_rooms.end()) {
        return;
    }
    const RoomId roomId = room->first;
    // Present members go back to the main room but stay assigned, so the
    // room can be reopened with the same people.
    for (const auto& key : room->second.participants) {
        const auto member = m_participants.find(key);
        if (member != m_participants.end() && member->second.inRoom && member->second.roomId == roomId) {
            member->second.inRoom = false;
            changedParticipants.insert(key);
        }
    }
    if (roomId != kMainRoomId && room->second.active) {
        room->second.active = false;
        deactivatedRooms.insert(roomId);
    }
}

ConversationState::RoomMap::iterator ConversationState::removeRoom(RoomMap::iterator room, RoomIdSet& deletedRooms,
                                                                   ParticipantKeySet& changedParticipants) {
    if (room == m_rooms.end()) {
        return room;
    }
    const RoomId roomId = room->first;
    if (roomId != kMainRoomId) {
        auto& members = room->second.participants;
        changedParticipants.reserve(changedParticipants.size() + members.size());
        for (const auto& key : members) {
            const auto member = m_participants.find(key);
            if (member == m_participants.end()) {
                continue;
            }
            auto& record = member->second;
            if (record.roomId == roomId) {
                // Someone still inside is somewhere we no longer track.
                record.roomId = record.inRoom ? kNoRoomId : kMainRoomId;
                changedParticipants.insert(key);
            }
            record.roomOverrides.erase(roomId);
        }
        members.clear();
        deletedRooms.insert(roomId);
        std::erase_if(m_offlineRoomAssignments, [roomId](const auto& entry) { return entry.second == roomId; });
    }
    return m_rooms.erase(room);
}

void ConversationState::update(const signaling::RoomsUpdated& notification) {
    RoomIdSet updatedRooms;
    RoomIdSet activatedRooms;
    RoomIdSet deactivatedRooms;
    RoomIdSet deletedRooms;
    RoomIdSet timedOutRooms;
    ParticipantKeySet changedParticipants;

    // The map is ordered by type: UPDATE, REMOVE, ACTIVATE, TIMEOUT.
    for (const auto& [type, entry] : notification.updates) {
        switch (type) {
            case signaling::RoomEventType::UPDATE:
                if (entry.rooms) {
                    for (const auto& room : *entry.rooms) {
                        updateRoom(room, updatedRooms, activatedRooms, deactivatedRooms, changedParticipants);
                    }
                } else if (entry.roomIds) {
                    for (const auto roomId : *entry.roomIds) {
                        getRoomParticipants(roomId);
                    }
                } else {
                    getRooms();
                }
                break;
            case signaling::RoomEventType::REMOVE:
                if (entry.roomIds) {
                    for (const auto roomId : *entry.roomIds) {
                        if (roomId != kMainRoomId) {
                            removeRoom(m_rooms.find(roomId), deletedRooms, changedParticipants);
                        }
                    }
                }
                break;
            case signaling::RoomEventType::ACTIVATE:
                if (entry.rooms) {
                    for (const auto& room : *entry.rooms) {
                        updateRoom(room, updatedRooms, activatedRooms, deactivatedRooms, changedParticipants);
                    }
                } else if (entry.roomIds) {
                    for (const auto roomId : *entry.roomIds) {
                        activateRoom(roomId, activatedRooms);
                    }
                }
                break;
            case signaling::RoomEventType::TIMEOUT:
                if (entry.roomIds) {
                    timedOutRooms.insert(entry.roomIds->begin(), entry.roomIds->end());
                }
                break;
            case signaling::RoomEventType::UNKNOWN:
                break;
        }
    }

    notifyRoomEffects(updatedRooms, activatedRooms, changedParticipants, deactivatedRooms, deletedRooms,
                      timedOutRooms);
}

void ConversationState::update(const signaling::RoomUpdated& notification) {
    RoomIdSet updatedRooms;
    RoomIdSet activatedRooms;
    RoomIdSet deactivatedRooms;
    RoomIdSet timedOutRooms;
    ParticipantKeySet changedParticipants;

    const auto& events = notification.events;
    if (std::find(events.begin(), events.end(), signaling::RoomEventType::REMOVE) != events.end()) {
        // A removed room takes every other change of the message with it.
        RoomIdSet deletedRooms;
        if (notification.roomId != kMainRoomId) {
            removeRoom(m_rooms.find(notification.roomId), deletedRooms, changedParticipants);
        }
        notifyParticipantsUpdated(changedParticipants);
        notifyRoomsDeleted(deletedRooms);
        return;
    }

    for (const auto event : events) {
        switch (event) {
            case signaling::RoomEventType::TIMEOUT:
                timedOutRooms.insert(notification.roomId);
                break;
            case signaling::RoomEventType::ACTIVATE:
                if (notification.deactivate.value_or(false)) {
                    deactivateRoom(notification.roomId, deactivatedRooms, changedParticipants);
                } else {
                    activateRoom(notification.roomId, activatedRooms);
                }
                break;
            case signaling::RoomEventType::UPDATE:
                if (notification.room) {
                    updateRoom(*notification.room, updatedRooms, activatedRooms, deactivatedRooms,
                               changedParticipants);
                } else {
                    getRoomParticipants(notification.roomId);
                }
                break;
            case signaling::RoomEventType::REMOVE:
            case signaling::RoomEventType::UNKNOWN:
                break;
        }
    }

    notifyRoomEffects(updatedRooms, activatedRooms, changedParticipants, deactivatedRooms, {}, timedOutRooms);
}

void ConversationState::getRooms() {
    signaling::GetRoomsCommand command;
    command.withParticipants = true;
    signaling::CommandCallbacks<signaling::GetRoomsCommand> callbacks;
    // Only the answer matters: a refused or lost request leaves the model
    // as it is and is not repeated.
    callbacks.onResponse = [this](const signaling::GetRoomsResponse& response) { applyRoomsResponse(response); };
    m_owner.requestRooms(command, std::move(callbacks));
}

void ConversationState::applyRoomsResponse(const signaling::GetRoomsResponse& response) {
    if (!response.rooms) {
        return;
    }
    const auto& body = *response.rooms;

    ParticipantKeySet stored;
    for (const auto& room : body.rooms) {
        if (room.participants && room.participants->participants) {
            storeParticipants(*room.participants->participants, stored);
        }
    }
    notifyParticipantsUpdated(stored);

    ParticipantKeySet changed;
    applyRooms(body.rooms, response.stamp, changed, rooms_detail::responseContext(response));

    if (body.roomId && *body.roomId != kMainRoomId) {
        const auto self = m_participants.find(m_selfKey);
        if (self != m_participants.end() && (self->second.roomId != *body.roomId || !self->second.inRoom)) {
            self->second.roomId = *body.roomId;
            self->second.inRoom = true;
            m_eventDispatcher.dispatch(makeParticipantUpdatedEvent(self->second));
        }
    }
}

void ConversationState::getRoomParticipants(long long roomId) {
    if (roomId == kNoRoomId) {
        // Nobody can be asked about a room we do not know the id of.
        spdlog::warn("Not requesting the participant list of untracked room #{}", roomId);
        return;
    }
    signaling::GetParticipantListChunk command;
    command.listType = signaling::ParticipantListType::GRID;
    command.count = 0;
    if (roomId != kMainRoomId) {
        command.roomId = roomId;
    }
    signaling::CommandCallbacks<signaling::GetParticipantListChunk> callbacks;
    callbacks.onResponse = [this, roomId](const signaling::GetParticipantListChunkResponse& response) {
        applyRoomParticipantsChunk(roomId, response);
    };
    m_owner.requestParticipantListChunk(command, std::move(callbacks));
}

void ConversationState::notifyRoomEffects(const RoomIdSet& updated, const RoomIdSet& activated,
                                          const ParticipantKeySet& changed, const RoomIdSet& deactivated,
                                          const RoomIdSet& deleted, const RoomIdSet& timedOut) {
    notifyRoomsUpdated(updated);
    notifyRoomsActivated(activated);
    notifyParticipantsUpdated(changed);
    notifyRoomsDeactivated(deactivated);
    notifyRoomsDeleted(deleted);
    notifyRoomsTimedout(timedOut);
}

void ConversationState::notifyRoomsUpdated(const RoomIdSet& roomIds) {
    auto event = std::make_shared<events::RoomsUpdated>();
    event->rooms.reserve(roomIds.size());
    for (const auto roomId : roomIds) {
        const auto entry = m_rooms.find(roomId);
        if (entry != m_rooms.end()) {
            event->rooms.push_back({roomId, entry->second.name, entry->second.timeoutMs});
        }
    }
    if (!event->rooms.empty()) {
        m_eventDispatcher.dispatch(std::move(event));
    }
}

namespace {

template <class Event>
void emitRoomIds(EventDispatcher& dispatcher, const ConversationState::RoomIdSet& roomIds) {
    if (roomIds.empty()) {
        return;
    }
    auto event = std::make_shared<Event>();
    event->roomIds.assign(roomIds.begin(), roomIds.end());
    dispatcher.dispatch(std::move(event));
}

}  // namespace

void ConversationState::notifyRoomsActivated(const RoomIdSet& roomIds) {
    emitRoomIds<events::RoomsActivated>(m_eventDispatcher, roomIds);
}

void ConversationState::notifyRoomsDeactivated(const RoomIdSet& roomIds) {
    emitRoomIds<events::RoomsDeactivated>(m_eventDispatcher, roomIds);
}

void ConversationState::notifyRoomsTimedout(const RoomIdSet& roomIds) {
    emitRoomIds<events::RoomsTimedout>(m_eventDispatcher, roomIds);
}

void ConversationState::notifyRoomsDeleted(const RoomIdSet& roomIds) {
    emitRoomIds<events::RoomsDeleted>(m_eventDispatcher, roomIds);
}

}  // namespace vadiz
