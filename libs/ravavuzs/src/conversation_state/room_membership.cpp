// Room membership: who is assigned to which session room and who is inside
// it now, from the assignment lists of room records and the presence lists
// of "room-participants-updated", room record pages and the
// "get-participant-list-chunk" answer; and the guard that stops movies the
// local user can no longer see after moving.

#include <exception>
#include <utility>

#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"

namespace vadiz {

using rooms_detail::isAdmin;
using rooms_detail::isSessionRoom;

void ConversationState::assignParticipantToRoom(RoomId roomId, RoomContext*& room, const ParticipantKeyInternal& key,
                                                RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants,
                                                bool assignment, bool isDelta, RoomId currentRoom) {
    if (!key) {
        spdlog::error(
            "On adding participant to session room: bad key {}, room ID [{}], assignment [{}], current room ID [{}]",
            key, roomId, assignment, currentRoom);
        return;
    }
    const auto found = m_participants.find(key);
    if (found == m_participants.end()) {
        if (assignment && !isDelta) {
            spdlog::info("Keep offline participant with key {}, assigned to room {}", key, roomId);
            m_offlineRoomAssignments[key] = roomId;
        } else {
            spdlog::error("No participant with key: {}", key);
        }
        return;
    }
    auto& record = found->second;
    const RoomId oldRoom = record.roomId;
    if (currentRoom != kMainRoomId && oldRoom != currentRoom) {
        return;
    }

    bool move = true;
    if (!assignment) {
        if (roomId != kMainRoomId) {
            if (oldRoom != roomId) {
                record.roomId = roomId;
                record.inRoom = true;
            } else if (record.inRoom) {
                return;
            } else {
                record.inRoom = true;
                move = false;
            }
        } else {
            if (!record.inRoom) {
                return;
            }
            record.inRoom = false;
            if (oldRoom == kNoRoomId) {
                record.roomId = kMainRoomId;
            } else {
                move = false;  // back in the main room, still assigned
            }
        }
    } else {
        if (roomId == kNoRoomId && isAdmin(record.participant)) {
            spdlog::info("On adding participant to session room: ignore assignment reset for admin key {}", key);
            return;
        }
        if (roomId == oldRoom) {
            return;
        }
        if (!isSessionRoom(roomId)) {
            record.roomId = record.inRoom ? kNoRoomId : kMainRoomId;
        } else {
            record.roomId = roomId;
        }
    }

    if (move) {
        if (const auto old = m_rooms.find(oldRoom); old != m_rooms.end()) {
            old->second.participants.erase(key);
        }
        if (isSessionRoom(roomId)) {
            if (room == nullptr) {
                auto [entry, created] = getOrCreateRoom(roomId);
                room = &entry->second;
                if (created) {
                    spdlog::error("Unexpected roomId = {} on participant adding to room, autocreated", roomId);
                    updatedRooms.insert(roomId);
                }
            }
            room->participants.insert(key);
        }
    }
    changedParticipants.insert(key);
}

void ConversationState::applyRoomMemberIds(RoomId roomId, const std::vector<std::string>& ids,
                                           RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants,
                                           bool assignment, bool isDelta, RoomId currentRoom) {
    SelfRoomGuard guard(*this);
    changedParticipants.reserve(changedParticipants.size() + ids.size());
    std::vector<ParticipantKeyInternal> keys;
    keys.reserve(ids.size());
    for (const auto& id : ids) {
        keys.push_back(rooms_detail::keyOfToken(id));
    }
    applyRoomMemberKeys(roomId, keys, updatedRooms, changedParticipants, assignment, isDelta, currentRoom);
}

void ConversationState::applyRoomMembers(RoomId roomId, const std::vector<signaling::Participant>& participants,
                                         RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants,
                                         bool assignment, bool isDelta, RoomId currentRoom) {
    SelfRoomGuard guard(*this);
    changedParticipants.reserve(changedParticipants.size() + participants.size());

    std::optional<SelfUpdate> selfUpdate;
    std::vector<ParticipantKeyInternal> keys;
    keys.reserve(participants.size());
    for (const auto& participant : participants) {
        const ParticipantKeyInternal key = participantKeyOf(participant);
        keys.push_back(key);
        if (key == m_selfKey) {
            selfUpdate = updateSelfParticipant(participant, false);
        } else {
            storeChangedParticipant(participant, &changedParticipants);
        }

        if (!isSessionRoom(roomId) || !participant.movieShareInfos) {
            continue;
        }
        for (const auto& info : *participant.movieShareInfos) {
            const auto movieKey = rooms_detail::movieKeyOf(info);
            if (!movieKey) {
                spdlog::error("Failed to get movie key from MovieShareInfo");
                continue;
            }
            const auto movie = m_movies.find(*movieKey);
            if (movie != m_movies.end() && movie->second.roomId == roomId) {
                const auto& stored = movie->second;
                const bool same = stored.movieId == info.movieId && stored.externalMovieId == info.externalMovieId &&
                                  stored.initiatorId == info.initiatorId && stored.title == info.title &&
                                  stored.source == info.source && stored.duration == info.duration &&
                                  stored.thumbnails == info.thumbnails;
                if (same) {
                    spdlog::debug("Movie {} exists", *movieKey);
                    continue;
                }
            }
            applyMovieShareInfo(info, roomId);
        }
    }
    if (selfUpdate) {
        completeSelfUpdate(std::move(*selfUpdate));
    }

    applyRoomMemberKeys(roomId, keys, updatedRooms, changedParticipants, assignment, isDelta, currentRoom);
}

void ConversationState::applyRoomMemberKeys(RoomId roomId, const std::vector<ParticipantKeyInternal>& keys,
                                            RoomIdSet& updatedRooms, ParticipantKeySet& changedParticipants,
                                            bool assignment, bool isDelta, RoomId currentRoom) {
    const auto found = m_rooms.find(roomId);
    RoomContext* room = found != m_rooms.end() ? &found->second : nullptr;

    if (!isSessionRoom(roomId) || isDelta || room == nullptr || room->participants.empty()) {
        for (const auto& key : keys) {
            assignParticipantToRoom(roomId, room, key, updatedRooms, changedParticipants, assignment, isDelta,
                                    currentRoom);
        }
        return;
    }

    // A full list replaces the room's members.
    ParticipantKeySet listed;
    listed.reserve(keys.size());
    for (const auto& key : keys) {
        if (key) {
            listed.insert(key);
        } else {
            spdlog::error("On adding participant to session room: bad key {}, room ID [{}], assignment [{}], "
                          "current room ID [{}]",
                          key, roomId, assignment, currentRoom);
        }
    }
    auto& members = room->participants;
    for (auto member = members.begin(); member != members.end();) {
        const ParticipantKeyInternal key = *member;
        if (listed.contains(key)) {
            ++member;
            continue;
        }
        const auto found = m_participants.find(key);
        if (found == m_participants.end()) {
            member = members.erase(member);
            continue;
        }
        auto& record = found->second;
        if (assignment && isAdmin(record.participant)) {
            // Organisers stay with the room they run.
            ++member;
            continue;
        }
        if (record.roomId != roomId) {
            spdlog::critical("Room mismatch for participant {}: {} != {}", key, roomId, record.roomId);
            member = members.erase(member);
            continue;
        }
        record.roomId = record.inRoom ? kNoRoomId : kMainRoomId;
        changedParticipants.insert(key);
        member = members.erase(member);
    }
    for (const auto& key : listed) {
        assignParticipantToRoom(roomId, room, key, updatedRooms, changedParticipants, assignment, false,
                                currentRoom);
    }
}

void ConversationState::update(const signaling::RoomParticipantsUpdated& notification) {
    const RoomId roomId = notification.roomId.value_or(kMainRoomId);
    const std::string context = rooms_detail::notificationContext(notification);
    RoomIdSet updatedRooms;
    ParticipantKeySet changedParticipants;

    if (notification.addedParticipants) {
        applyRoomMembers(roomId, *notification.addedParticipants, updatedRooms, changedParticipants, false, true,
                         kMainRoomId);
    }
    if (notification.addedParticipantIds) {
        applyRoomMemberIds(roomId, *notification.addedParticipantIds, updatedRooms, changedParticipants, false,
                           true, kMainRoomId);
    }
    if (notification.removedParticipantMarkers) {
        const auto self = m_participants.find(m_selfKey);
        const bool selfIsAdmin = self != m_participants.end() && isAdmin(self->second.participant);
        for (const auto& markers : *notification.removedParticipantMarkers) {
            changedParticipants.reserve(changedParticipants.size() + markers.size());
            for (const auto& [listType, marker] : markers) {
                if (!marker.id) {
                    continue;
                }
                const auto found = findParticipant(*marker.id, "room-participants-updated");
                if (found == m_participants.end()) {
                    continue;
                }
                auto& record = found->second;
                const bool seesRoom = selfIsAdmin || found->first == m_selfKey;
                bool changed = false;
                if (roomId == kMainRoomId) {
                    if (!record.inRoom) {
                        record.roomId = kNoRoomId;
                        record.inRoom = true;
                        changed = true;
                    }
                } else if (record.roomId == roomId && record.inRoom) {
                    if (seesRoom) {
                        record.inRoom = false;
                    } else {
                        record.roomId = kNoRoomId;
                    }
                    changed = true;
                }
                if (changed) {
                    changedParticipants.insert(found->first);
                }
            }
        }
    }

    if (!notification.addedParticipantIds && !notification.addedParticipants &&
        !notification.removedParticipantMarkers) {
        spdlog::info("Received {} with empty participant lists; requesting the participant list for room #{}",
                     context, roomId);
        getRoomParticipants(roomId);
    }

    if (notification.addedParticipantIds &&
        (!notification.addedParticipants ||
         notification.addedParticipants->size() < notification.addedParticipantIds->size())) {
        // Ids alone say too little unless the room already knows them all.
        const auto room = m_rooms.find(roomId);
        if (room == m_rooms.end()) {
            spdlog::info("Received {} only with participantsIds; requesting the participant list for room #{}",
                         context, roomId);
            getRoomParticipants(roomId);
        } else {
            for (const auto& id : *notification.addedParticipantIds) {
                const auto key = parseParticipantKeyInternal(id);
                if (!key || !*key) {
                    spdlog::info("Received invalid internal participantId #{}", id);
                    continue;
                }
                if (!room->second.participants.contains(*key)) {
                    spdlog::info(
                        "Received {} only with participantsIds; requesting the participant list for room #{}",
                        context, roomId);
                    getRoomParticipants(roomId);
                    break;
                }
            }
        }
    }

    notifyRoomsUpdated(updatedRooms);
    notifyParticipantsUpdated(changedParticipants);
}

void ConversationState::applyRoomParticipantsChunk(RoomId roomId,
                                                   const signaling::GetParticipantListChunkResponse& response) {
    const auto& participants = response.chunk.participants;
    if (!participants || participants->empty()) {
        return;
    }
    RoomIdSet updatedRooms;
    ParticipantKeySet changedParticipants;
    storeParticipants(*participants, changedParticipants);
    applyRoomMembers(roomId, *participants, updatedRooms, changedParticipants, false, true, kMainRoomId);
    notifyRoomsUpdated(updatedRooms);
    notifyParticipantsUpdated(changedParticipants);
}

ConversationState::SelfRoomSnapshot ConversationState::takeSelfRoomSnapshot() const {
    SelfRoomSnapshot snapshot;
    const auto self = m_participants.find(m_selfKey);
    if (self == m_participants.end()) {
        return snapshot;
    }
    snapshot.found = true;
    snapshot.roomId = self->second.roomId;
    snapshot.restricted = self->second.participant.restricted.value_or(false);
    snapshot.isAdmin = isAdmin(self->second.participant);
    return snapshot;
}

ConversationState::SelfRoomGuard::SelfRoomGuard(ConversationState& state)
    : m_state(state), m_before(state.takeSelfRoomSnapshot()) {}

ConversationState::SelfRoomGuard::~SelfRoomGuard() {
    try {
        m_state.pruneMoviesAfterSelfRoomChange(m_before);
    } catch (const std::exception& e) {
        // A destructor must not throw; the movies are only shown too long.
        spdlog::error("On pruning movies after a room change: {}", e.what());
    }
}

void ConversationState::pruneMoviesAfterSelfRoomChange(const SelfRoomSnapshot& before) {
    if (!before.found || m_movies.empty()) {
        return;
    }
    const SelfRoomSnapshot after = takeSelfRoomSnapshot();
    const bool unchanged = after.roomId == before.roomId && after.restricted == before.restricted &&
                           after.isAdmin == before.isAdmin;
    if (!after.found || (after.restricted && !unchanged)) {
        for (auto movie = m_movies.begin(); movie != m_movies.end();) {
            movie = eraseMovie(movie);
        }
        return;
    }
    if (unchanged || after.restricted) {
        return;
    }
    bool prune = false;
    if (before.isAdmin && !after.isAdmin) {
        prune = true;
    } else if (!isSessionRoom(before.roomId)) {
        prune = false;
    } else {
        prune = after.roomId != before.roomId;
    }
    if (!prune || after.isAdmin) {
        return;
    }
    for (auto movie = m_movies.begin(); movie != m_movies.end();) {
        const auto& room = movie->second.roomId;
        if (room && *room != after.roomId && isSessionRoom(*room)) {
            movie = eraseMovie(movie);
        } else {
            ++movie;
        }
    }
}

}  // namespace vadiz
