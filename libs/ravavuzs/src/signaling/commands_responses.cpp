// JSON mapping of the responses that answer our commands with data: the
// envelope first (read by the message base), then the own keys.

#include "vadiz/signaling/commands_responses.h"

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/commands.h"
#include "vadiz/signaling/envelope_json.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

bool operator==(const AddParticipantResponse& lhs, const AddParticipantResponse& rhs) {
    return sameEnvelope(lhs, rhs) && lhs.participants == rhs.participants;
}

bool operator==(const UpdateDisplayLayoutResponse& lhs, const UpdateDisplayLayoutResponse& rhs) {
    return sameEnvelope(lhs, rhs) && lhs.errorCodeByParticipantId == rhs.errorCodeByParticipantId;
}

bool operator==(const RecordStartResponse& lhs, const RecordStartResponse& rhs) {
    return sameEnvelope(lhs, rhs) && lhs.recordMovieId == rhs.recordMovieId;
}

bool operator==(const RecordGetStatusResponse& lhs, const RecordGetStatusResponse& rhs) {
    return sameEnvelope(lhs, rhs) && lhs.recordMovieId == rhs.recordMovieId &&
           lhs.recordMoviePreviewUrl == rhs.recordMoviePreviewUrl && lhs.recordStartTime == rhs.recordStartTime;
}

bool operator==(const ChatHistoryResponse& lhs, const ChatHistoryResponse& rhs) {
    return sameEnvelope(lhs, rhs) && lhs.messages == rhs.messages;
}

void loadJson(meta::JsonInputArchive& ar, AddParticipantResponse& message) {
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "participants", message.participants);
}

void loadJson(meta::JsonInputArchive& ar, UpdateDisplayLayoutResponse& message) {
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "errorCodeByParticipantId", message.errorCodeByParticipantId);
}

void loadJson(meta::JsonInputArchive& ar, RecordStartResponse& message) {
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "recordMovieId", message.recordMovieId);
}

void loadJson(meta::JsonInputArchive& ar, RecordGetStatusResponse& message) {
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "recordMovieId", message.recordMovieId);
    readField(ar, "recordMoviePreviewUrl", message.recordMoviePreviewUrl);
    readField(ar, "recordStartTime", message.recordStartTime);
}

void loadJson(meta::JsonInputArchive& ar, ChatHistoryResponse& message) {
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "messages", message.messages);
}

void saveJson(meta::JsonOutputArchive& ar, const AddParticipantResponse& message) {
    writeEnvelope(ar, message);
    writeField(ar, "participants", message.participants);
}

void saveJson(meta::JsonOutputArchive& ar, const UpdateDisplayLayoutResponse& message) {
    writeEnvelope(ar, message);
    writeField(ar, "errorCodeByParticipantId", message.errorCodeByParticipantId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordStartResponse& message) {
    writeEnvelope(ar, message);
    writeField(ar, "recordMovieId", message.recordMovieId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordGetStatusResponse& message) {
    writeEnvelope(ar, message);
    writeField(ar, "recordMovieId", message.recordMovieId);
    writeField(ar, "recordMoviePreviewUrl", message.recordMoviePreviewUrl);
    writeField(ar, "recordStartTime", message.recordStartTime);
}

void saveJson(meta::JsonOutputArchive& ar, const ChatHistoryResponse& message) {
    writeEnvelope(ar, message);
    writeField(ar, "messages", message.messages);
}

} // namespace vadiz::signaling
