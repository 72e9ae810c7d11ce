#pragma once

// What the room and waiting-hall tests share: the model with the local
// participant USER 1, a log capture, a scenario feeder that applies the room
// and chat-room notifications and answers the oldest pending request of a
// kind with each response it reads, and a probe into the model's private
// room and waiting-hall state.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../common/log_capture.h"
#include "model_fixture.h"

namespace vadiz {

// Reads and seeds the model's private tables; test code only.
struct RoomsProbe {
    static void setBackendClockDiffMs(ConversationState& m, std::int64_t diffMs) { m.m_backendClockDiffMs = diffMs; }
    static bool allWaitingRequested(const ConversationState& m) { return m.m_allWaitingRequested; }
    static auto& movies(ConversationState& m) { return m.m_movies; }
    static auto& rooms(ConversationState& m) { return m.m_rooms; }
    static auto& participants(ConversationState& m) { return m.m_participants; }
    static auto& offlineRoomAssignments(ConversationState& m) { return m.m_offlineRoomAssignments; }
};

namespace test {

class RoomsFixture : public ModelFixture {
protected:
    LogCapture log;
    ScenarioFeeder feeder;
    std::size_t answeredRooms = 0;
    std::size_t answeredChunks = 0;
    std::size_t answeredWaitingHall = 0;

    RoomsFixture() {
        initSelf();
        feeder.route<signaling::RoomsUpdated>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::RoomUpdated>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::RoomParticipantsUpdated>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::ChatRoomUpdated>([this](const auto& m) { model.update(m); });
        feeder.route<signaling::GetRoomsResponse>([this](const auto& m) {
            ASSERT_LT(answeredRooms, owner.roomsRequests.size()) << "no get-rooms is waiting";
            owner.roomsRequests.at(answeredRooms++).second.onResponse(m);
        });
        feeder.route<signaling::GetParticipantListChunkResponse>([this](const auto& m) {
            ASSERT_LT(answeredChunks, owner.listChunkRequests.size()) << "no get-participant-list-chunk is waiting";
            owner.listChunkRequests.at(answeredChunks++).second.onResponse(m);
        });
        feeder.route<signaling::GetWaitingHallResponse>([this](const auto& m) {
            ASSERT_LT(answeredWaitingHall, owner.waitingHallRequests.size()) << "no get-waiting-hall is waiting";
            owner.waitingHallRequests.at(answeredWaitingHall++).second.onResponse(m);
        });
    }

    // A remote USER `id` as the server would describe it.
    static signaling::Participant remote(std::int64_t id, std::optional<signaling::ParticipantRole> role = std::nullopt) {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        if (role) {
            p.roles = std::vector<signaling::ParticipantRole>{*role};
        }
        return p;
    }

    void add(std::int64_t id, std::optional<signaling::ParticipantRole> role = std::nullopt) {
        model.storeChangedParticipant(remote(id, role));
    }

    // Puts USER `id` at (roomId, inRoom) and into the room's member set.
    void place(std::int64_t id, RoomId roomId, bool inRoom) {
        auto& record = RoomsProbe::participants(model).at(user(id));
        record.roomId = roomId;
        record.inRoom = inRoom;
        if (roomId != 0 && roomId != -1) {
            RoomsProbe::rooms(model)[roomId].participants.insert(user(id));
        }
    }

    std::pair<RoomId, bool> where(std::int64_t id) const {
        const auto& record = model.getParticipantMap().at(user(id));
        return {record.roomId, record.inRoom};
    }

    bool isMember(RoomId roomId, std::int64_t id) const {
        const auto& rooms = model.getRoomMap();
        const auto room = rooms.find(roomId);
        return room != rooms.end() && room->second.participants.contains(user(id));
    }

    // A "room-updated" UPDATE carrying `fields` for room `roomId`.
    void roomRecord(RoomId roomId, const std::string& fields) {
        feeder.feed(R"({"type":"notification","notification":"room-updated","events":["UPDATE"],"roomId":)" +
                    std::to_string(roomId) + R"(,"room":{"id":)" + std::to_string(roomId) + "," + fields + "}}");
    }

    // A "room-participants-updated" for `roomId` with only participant ids.
    void presence(RoomId roomId, const std::string& ids) {
        feeder.feed(R"({"type":"notification","notification":"room-participants-updated","roomId":)" +
                    std::to_string(roomId) + R"(,"addedParticipantIds":[)" + ids + "]}");
    }

    bool logged(const std::string& line) const {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The room ids an event carries, sorted (sets give no order).
    template <class Event>
    static std::vector<RoomId> ids(const Event& event) {
        auto result = event.roomIds;
        std::sort(result.begin(), result.end());
        return result;
    }

    static std::vector<RoomId> ids(const events::RoomsUpdated& event) {
        std::vector<RoomId> result;
        for (const auto& room : event.rooms) result.push_back(room.roomId);
        std::sort(result.begin(), result.end());
        return result;
    }

    // The keys of the participant states an update event carries, sorted.
    std::vector<std::int64_t> updatedIds(std::size_t index) const {
        std::vector<std::int64_t> result;
        const auto& entry = events.entries().at(index);
        const auto collect = [&result](const ParticipantState& state) {
            const auto* key = state.key.getInternal();
            result.push_back(key ? key->id : -999);
        };
        if (const auto* single = std::any_cast<events::ParticipantUpdated>(&entry.event)) {
            collect(single->state);
        } else if (const auto* batch = std::any_cast<events::ParticipantUpdateBatch>(&entry.event)) {
            for (const auto& state : batch->states) collect(state);
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

}  // namespace test
}  // namespace vadiz
