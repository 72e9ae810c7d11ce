#pragma once

// Chat-room, participant-list and breakout-room records of incoming signaling
// messages. Plain values read by a message's deserializer on the dispatcher's
// queue, then handed on by copy or const reference.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/records.h"

namespace cereal {
class JSONInputArchive;
} // namespace cereal

namespace vadiz::signaling {

struct ChatRoomParticipantId {
    std::int64_t addedTs{};
    std::string id;

    bool operator==(const ChatRoomParticipantId&) const = default;
};

// An entry of the chat room; also the entry of the waiting hall and of the
// hand queue.
struct ChatRoomParticipant {
    ChatRoomParticipantId id;
    std::optional<ExternalId> externalId;

    bool operator==(const ChatRoomParticipant&) const = default;
};

// The summary of the chat room.
struct ChatRoom {
    std::int32_t totalCount{};
    std::optional<std::vector<ChatRoomParticipant>> firstParticipants;
    std::optional<std::int32_t> handCount;

    bool operator==(const ChatRoom&) const = default;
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

// One breakout room; the server sends only what changed, so every member is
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

// The breakout rooms of a conversation and the one this client is in.
struct Rooms {
    std::vector<Room> rooms;
    std::optional<std::int64_t> roomId;

    bool operator==(const Rooms&) const = default;
};

// One kind of change to the rooms ("rooms-updated").
struct RoomsUpdate {
    std::optional<std::vector<Room>> rooms;
    std::optional<std::vector<std::int64_t>> roomIds;

    bool operator==(const RoomsUpdate&) const = default;
};

// JSON reads (records_json.cpp): the archive's current node is the object that
// holds the record's keys; keys are read in member order through the per-field
// step of vadiz/meta/json_archive.h.
void loadJson(cereal::JSONInputArchive& ar, ChatRoomParticipantId& record);
void loadJson(cereal::JSONInputArchive& ar, ChatRoomParticipant& record);
void loadJson(cereal::JSONInputArchive& ar, ChatRoom& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantListChunk& record);
void loadJson(cereal::JSONInputArchive& ar, ParticipantListMarker& record);
void loadJson(cereal::JSONInputArchive& ar, Room& record);
void loadJson(cereal::JSONInputArchive& ar, Rooms& record);
void loadJson(cereal::JSONInputArchive& ar, RoomsUpdate& record);

} // namespace vadiz::signaling
