#pragma once

// The responses that carry data of their own: the replay of missed messages,
// the waiting hall and hand queue, debug dumps, breakout rooms and participant
// lists. Each is created only by its registered deserializer on the signaling
// dispatcher's queue and handed to the command's one-shot handler (or a
// subscriber) on the internal queue as a shared, read-only message.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/message.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

// The messages missed while the connection was down, replayed in order; an
// element that could not be read stays null.
class RecoverResponse : public DeserializableResponse<RecoverResponse> {
public:
    static constexpr char kWireName[] = "recover";

    std::optional<std::vector<std::shared_ptr<Message>>> messages;
};

class GetWaitingHallResponse : public DeserializableResponse<GetWaitingHallResponse> {
public:
    static constexpr char kWireName[] = "get-waiting-hall";

    std::optional<std::vector<ChatRoomParticipant>> participants;
    bool hasMore{};
    std::int32_t totalCount{};
};

class GetHandQueueResponse : public DeserializableResponse<GetHandQueueResponse> {
public:
    static constexpr char kWireName[] = "get-hand-queue";

    std::optional<std::vector<ChatRoomParticipant>> participants;
};

class CreateDumpsResponse : public DeserializableResponse<CreateDumpsResponse> {
public:
    static constexpr char kWireName[] = "collect-debug-dump";

    std::optional<std::string> correlationId;
};

class GetRoomsResponse : public DeserializableResponse<GetRoomsResponse> {
public:
    static constexpr char kWireName[] = "get-rooms";

    std::optional<Rooms> rooms;
};

class GetParticipantListChunkResponse : public DeserializableResponse<GetParticipantListChunkResponse> {
public:
    static constexpr char kWireName[] = "get-participant-list-chunk";

    ParticipantListChunk chunk;
};

class GetParticipantsResponse : public DeserializableResponse<GetParticipantsResponse> {
public:
    static constexpr char kWireName[] = "get-participants";

    std::vector<Participant> participants;
};

// JSON reads: the envelope first, then the own keys in member order. Classes
// without keys of their own are read by their category's envelope reader.
void loadJson(meta::JsonInputArchive& ar, RecoverResponse& message);
void loadJson(meta::JsonInputArchive& ar, GetWaitingHallResponse& message);
void loadJson(meta::JsonInputArchive& ar, GetHandQueueResponse& message);
void loadJson(meta::JsonInputArchive& ar, CreateDumpsResponse& message);
void loadJson(meta::JsonInputArchive& ar, GetRoomsResponse& message);
void loadJson(meta::JsonInputArchive& ar, GetParticipantListChunkResponse& message);
void loadJson(meta::JsonInputArchive& ar, GetParticipantsResponse& message);

} // namespace vadiz::signaling
