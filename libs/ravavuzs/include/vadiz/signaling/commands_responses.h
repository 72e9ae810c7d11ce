#pragma once

// The responses that carry fields of their own beside the envelope and answer
// our commands: the participants added, the per-participant errors of a
// display-layout request, the recording's movie id and status, and a page of
// chat history. Each is created only by its registered deserializer on the
// signaling dispatcher's queue and then handed, read-only, to the command's
// one-shot handler (or a subscriber) on the internal queue.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/chat_history_entry.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/records.h"

namespace vadiz::signaling {

class AddParticipantResponse : public DeserializableResponse<AddParticipantResponse> {
public:
    static constexpr char kWireName[] = "add-participant";

    std::optional<std::vector<Participant>> participants;
};

class UpdateDisplayLayoutResponse : public DeserializableResponse<UpdateDisplayLayoutResponse> {
public:
    static constexpr char kWireName[] = "update-display-layout";

    // Participant identifier text → error code.
    std::optional<std::map<std::string, std::int32_t>> errorCodeByParticipantId;
};

class RecordStartResponse : public DeserializableResponse<RecordStartResponse> {
public:
    static constexpr char kWireName[] = "record-start";

    std::int64_t recordMovieId{};
};

class RecordGetStatusResponse : public DeserializableResponse<RecordGetStatusResponse> {
public:
    static constexpr char kWireName[] = "record-get-status";

    std::optional<std::int64_t> recordMovieId;
    std::optional<std::string> recordMoviePreviewUrl;
    std::optional<std::int64_t> recordStartTime;
};

class ChatHistoryResponse : public DeserializableResponse<ChatHistoryResponse> {
public:
    static constexpr char kWireName[] = "chat-history";

    std::optional<std::vector<ChatHistoryEntry>> messages;
};

// Equal when the envelope and every own field are equal.
bool operator==(const AddParticipantResponse& lhs, const AddParticipantResponse& rhs);
bool operator==(const UpdateDisplayLayoutResponse& lhs, const UpdateDisplayLayoutResponse& rhs);
bool operator==(const RecordStartResponse& lhs, const RecordStartResponse& rhs);
bool operator==(const RecordGetStatusResponse& lhs, const RecordGetStatusResponse& rhs);
bool operator==(const ChatHistoryResponse& lhs, const ChatHistoryResponse& rhs);

// JSON mapping: the response envelope ("type", "stamp", "sequence",
// "response"), then the own keys. The client only reads these; the writers
// exist so that every record reads back what it writes.
void loadJson(meta::JsonInputArchive& ar, AddParticipantResponse& message);
void loadJson(meta::JsonInputArchive& ar, UpdateDisplayLayoutResponse& message);
void loadJson(meta::JsonInputArchive& ar, RecordStartResponse& message);
void loadJson(meta::JsonInputArchive& ar, RecordGetStatusResponse& message);
void loadJson(meta::JsonInputArchive& ar, ChatHistoryResponse& message);

void saveJson(meta::JsonOutputArchive& ar, const AddParticipantResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const UpdateDisplayLayoutResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const RecordStartResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const RecordGetStatusResponse& message);
void saveJson(meta::JsonOutputArchive& ar, const ChatHistoryResponse& message);

} // namespace vadiz::signaling
