// The complete room list of a "connection" snapshot or a "get-rooms"
// answer, and dropping every room when a snapshot carries none.

#include <chrono>

#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"

namespace vadiz {

namespace {

// The backend's present time in nanoseconds, estimated from the local clock
// and the difference the last snapshot measured.
std::int64_t estimatedBackendTimeNs(std::int64_t backendClockDiffMs) {
    const std::int64_t localUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
    return rooms_detail::saturatingAdd(rooms_detail::saturatingMul(localUs, 1000),
                                       rooms_detail::saturatingMul(backendClockDiffMs, 1000000));
}

}  // namespace

void ConversationState::applyRooms(const std::vector<signaling::Room>& rooms, std::optional<std::int64_t> stamp,
                                   ParticipantKeySet& changed, std::string_view context) {
    RoomIdSet updatedRooms;
    RoomIdSet activatedRooms;
    RoomIdSet deactivatedRooms;
    RoomIdSet deletedRooms;

    if (!m_rooms.empty()) {
        RoomIdSet listed;
        listed.reserve(rooms.size());
        for (const auto& room : rooms) {
            if (room.id && *room.id != kMainRoomId) {
                listed.insert(*room.id);
            }
        }
        for (auto entry = m_rooms.begin(); entry != m_rooms.end();) {
            if (listed.contains(entry->first)) {
                ++entry;
            } else {
                entry = removeRoom(entry, deletedRooms, changed);
            }
        }
    }

    // The list says where everybody is; assignments held for absent
    // participants are stale now.
    m_offlineRoomAssignments.clear();

    for (const auto& room : rooms) {
        updateRoom(room, updatedRooms, activatedRooms, deactivatedRooms, changed);
    }

    notifyRoomsUpdated(updatedRooms);
    notifyRoomsActivated(activatedRooms);
    notifyParticipantsUpdated(changed);

    for (const auto& room : rooms) {
        if (!room.id || *room.id == kMainRoomId) {
            continue;
        }
        const auto entry = m_rooms.find(*room.id);
        if (entry == m_rooms.end()) {
            continue;  // refused by updateRoom
        }
        const std::int64_t timeNs = stamp && *stamp != 0 ? *stamp : estimatedBackendTimeNs(m_backendClockDiffMs);
        applyRecordInfo(*room.id, room.recordInfo, timeNs,
                        RecordSlot{entry->second.recordInfo, entry->second.recordClockOffset});
        applyAsrInfo(*room.id, room.asrInfo, entry->second.asrInfo, context);
    }

    notifyRoomsDeactivated(deactivatedRooms);
    notifyRoomsDeleted(deletedRooms);
}

ConversationState::RoomIdSet ConversationState::dropAllRooms(ParticipantKeySet& changed) {
    for (auto& [key, record] : m_participants) {
        if (record.inRoom) {
            record.inRoom = false;
            // Someone inside an untracked room (-1) is back in the main room
            // with nothing to be assigned to; the application must hear of it.
            if (record.roomId == kNoRoomId) {
                record.roomId = kMainRoomId;
            }
            changed.insert(key);
        }
    }
    RoomIdSet erased;
    erased.reserve(m_rooms.size());
    for (auto entry = m_rooms.begin(); entry != m_rooms.end();) {
        entry = removeRoom(entry, erased, changed);
    }
    return erased;
}

}  // namespace vadiz
