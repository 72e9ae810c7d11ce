// JSON mapping of the responses that answer our commands with data: the
// envelope first (read by the message base), then the own keys.

#include "vadiz/signaling/commands_responses.h"

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {

using meta::readField;
using meta::writeField;

namespace {

bool sameEnvelope(const Response& lhs, const Response& rhs) {
    return lhs.type == rhs.type && lhs.stamp == rhs.stamp && lhs.sequence == rhs.sequence &&
           lhs.response == rhs.response;
}

void saveEnvelope(meta::JsonOutputArchive& ar, const Response& message) {
    writeField(ar, "type", message.type);
    writeField(ar, "stamp", message.stamp);
    writeField(ar, "sequence", message.sequence);
    writeField(ar, "response", message.response);
}

} // namespace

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

void saveJson(meta::JsonOutputArchive& ar, const UpdateDisplayLayoutResponse& message) {
    saveEnvelope(ar, message);
    writeField(ar, "errorCodeByParticipantId", message.errorCodeByParticipantId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordStartResponse& message) {
    saveEnvelope(ar, message);
    writeField(ar, "recordMovieId", message.recordMovieId);
}

void saveJson(meta::JsonOutputArchive& ar, const RecordGetStatusResponse& message) {
    saveEnvelope(ar, message);
    writeField(ar, "recordMovieId", message.recordMovieId);
    writeField(ar, "recordMoviePreviewUrl", message.recordMoviePreviewUrl);
    writeField(ar, "recordStartTime", message.recordStartTime);
}

void saveJson(meta::JsonOutputArchive& ar, const ChatHistoryResponse& message) {
    saveEnvelope(ar, message);
    writeField(ar, "messages", message.messages);
}

} // namespace vadiz::signaling
