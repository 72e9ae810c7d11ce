#pragma once

// Waiting-hall, chat-room, participant-list and session-room records of
// signaling messages. Plain values read by a message's deserializer on the
// dispatcher's queue, then handed on by copy or const reference; the room
// records are also built by the SDK's session-room operations and written in
// "update-rooms". Members are declared in key order; equality compares them in
// that order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/records.h"

namespace cereal {
class JSONInputArchive;
class JSONOutputArchive;
} // namespace cereal

namespace vadiz::signaling {

// A participant in the waiting hall or chat room, and the paging position of
// "get-waiting-hall".
struct WaitingHallParticipantId {
    std::int64_t addedTs{};
    std::string id;

    bool operator==(const WaitingHallParticipantId&) const = default;
};

// An entry of the waiting hall, the hand queue and the chat room.
struct WaitingHallParticipant {
    WaitingHallParticipantId id;
    std::optional<ExternalId> externalId;

    bool operator==(const WaitingHallParticipant&) const = default;
};

// The summary of the chat room that "connection" may carry.
struct ChatRoomSummary {
    std::int32_t totalCount{};
    std::optional<std::vector<WaitingHallParticipant>> firstParticipants;
    std::optional<std::int32_t> handCount;

    bool operator==(const ChatRoomSummary&) const = default;
};

// A slice of a long participant list.
struct ParticipantListChunk {
    std::optional<std::vector<Participant>> participants;
    std::optional<std::int32_t> countBefore;
    std::optional<std::int32_t> countAfter;
    std::optional<bool> markerFound;

    bool operator==(const ParticipantListChunk&) const = default;
};

// A position in a participant list.
struct ParticipantListMarker {
    std::optional<std::int64_t> rank;
    std::optional<std::int64_t> ts;
    std::optional<std::string> id;

    bool operator==(const ParticipantListMarker&) const = default;
};

// One session room; the server sends only what changed, so every member is
// optional.
struct Room {
    std::optional<std::int64_t> id;
    std::optional<std::string> name;
    std::optional<std::uint32_t> countdownSec;
    std::optional<std::int64_t> timeoutMs;
    std::optional<ConversationRecordInfo> recordInfo;
    std::optional<AsrInfo> asrInfo;
    std::optional<MuteStates> muteStates;
    std::optional<std::int32_t> participantCount;
    std::optional<std::vector<std::string>> participantIds;
    std::optional<std::vector<std::string>> addParticipantIds;
    std::optional<std::vector<std::string>> removeParticipantIds;
    std::optional<ParticipantListChunk> participants;
    std::optional<bool> active;
    std::optional<std::string> pinnedParticipantId;

    bool operator==(const Room&) const = default;
};

// The participant count the server is asked to allow in a new room.
inline constexpr std::int32_t kNewRoomParticipantCount = 1000;

// The entry that renames room `id`: {"id": id, "name": name, "active": false}.
Room makeRoomRenameEntry(std::int64_t id, std::string name);

// The entry of a room to be created, without an id: the name and countdown
// when given, a participant count of kNewRoomParticipantCount, not active.
Room makeNewRoomEntry(std::optional<std::string> name, std::optional<std::uint32_t> countdownSec);

// The session rooms of a conversation and the one this client is in.
struct RoomsInfo {
    std::vector<Room> rooms;
    std::optional<std::int64_t> roomId;

    bool operator==(const RoomsInfo&) const = default;
};

// One kind of change to the rooms ("rooms-updated").
struct RoomsUpdate {
    std::optional<std::vector<Room>> rooms;
    std::optional<std::vector<std::int64_t>> roomIds;

    bool operator==(const RoomsUpdate&) const = default;
};

// Earlier names of the records above, kept for code written against them.
using ChatRoomParticipantId = WaitingHallParticipantId;
using ChatRoomParticipant = WaitingHallParticipant;
using ChatRoom = ChatRoomSummary;
using Rooms = RoomsInfo;

// JSON mapping (records_json.cpp): the archive's current node is the object
// that holds the record's keys; keys are read and written in member order
// through the field steps of vadiz/meta/json_archive.h.
void loadJson(cereal::JSONInputArchive& ar, WaitingHallParticipantId& record);
void saveJson(cereal::JSONOutputArchive& ar, const WaitingHallParticipantId& record);
void loadJson(cereal::JSONInputArchive& ar, WaitingHallParticipant& record);
void saveJson(cereal::JSONOutputArchive& ar, const WaitingHallParticipant& record);
void loadJson(cereal::JSONInputArchive& ar, ChatRoomSummary& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChatRoomSummary& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantListChunk& record);
void saveJson(cereal::JSONOutputArchive& ar, const ParticipantListChunk& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantListMarker& record);
void saveJson(cereal::JSONOutputArchive& ar, const ParticipantListMarker& record);
void loadJson(cereal::JSONInputArchive& ar, Room& record);
void saveJson(cereal::JSONOutputArchive& ar, const Room& record);
void loadJson(cereal::JSONInputArchive& ar, RoomsInfo& record);
void saveJson(cereal::JSONOutputArchive& ar, const RoomsInfo& record);
void loadJson(cereal::JSONInputArchive& ar, RoomsUpdate& record);
void saveJson(cereal::JSONOutputArchive& ar, const RoomsUpdate& record);

} // namespace vadiz::signaling
