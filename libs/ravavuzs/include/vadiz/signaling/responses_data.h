#pragma once

// The responses that carry data of their own: the replay of missed messages,
// the waiting hall and hand queue, debug dumps, session rooms and participant
// lists. Each is created only by its registered deserializer on the signaling
// dispatcher's queue and handed to the command's one-shot handler (or a
// subscriber) on the internal queue as a shared, read-only message.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/envelope_json.h"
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

    std::optional<std::vector<WaitingHallParticipant>> participants;
    bool hasMore{};
    std::int32_t totalCount{};
};

class GetHandQueueResponse : public DeserializableResponse<GetHandQueueResponse> {
public:
    static constexpr char kWireName[] = "get-hand-queue";

    std::optional<std::vector<WaitingHallParticipant>> participants;
};

class CreateDumpsResponse : public DeserializableResponse<CreateDumpsResponse> {
public:
    static constexpr char kWireName[] = "collect-debug-dump";

    std::optional<std::string> correlationId;
};

class GetRoomsResponse : public DeserializableResponse<GetRoomsResponse> {
public:
    static constexpr char kWireName[] = "get-rooms";

    std::optional<RoomsInfo> rooms;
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

// JSON mapping: the response envelope ("type", "stamp", "sequence",
// "response"), then the own keys in member order; the writer uses the same
// keys in the same order (an element of "messages" that could not be read is
// written as null). Equality compares the envelope, then the own members in
// order; replayed messages compare by identity.
void loadJson(meta::JsonInputArchive& ar, RecoverResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const RecoverResponse& message);
bool operator==(const RecoverResponse& lhs, const RecoverResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, GetWaitingHallResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const GetWaitingHallResponse& message);
bool operator==(const GetWaitingHallResponse& lhs, const GetWaitingHallResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, GetHandQueueResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const GetHandQueueResponse& message);
bool operator==(const GetHandQueueResponse& lhs, const GetHandQueueResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, CreateDumpsResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const CreateDumpsResponse& message);
bool operator==(const CreateDumpsResponse& lhs, const CreateDumpsResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, GetRoomsResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const GetRoomsResponse& message);
bool operator==(const GetRoomsResponse& lhs, const GetRoomsResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, GetParticipantListChunkResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const GetParticipantListChunkResponse& message);
bool operator==(const GetParticipantListChunkResponse& lhs, const GetParticipantListChunkResponse& rhs);
void loadJson(meta::JsonInputArchive& ar, GetParticipantsResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const GetParticipantsResponse& message);
bool operator==(const GetParticipantsResponse& lhs, const GetParticipantsResponse& rhs);

} // namespace vadiz::signaling
