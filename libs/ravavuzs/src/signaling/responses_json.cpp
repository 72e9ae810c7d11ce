// JSON reads of the responses that carry data of their own.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {

using meta::readField;

void loadJson(meta::JsonInputArchive& ar, RecoverResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "messages", message.messages);
}

void loadJson(meta::JsonInputArchive& ar, GetWaitingHallResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "participants", message.participants);
    readField(ar, "hasMore", message.hasMore);
    readField(ar, "totalCount", message.totalCount);
}

void loadJson(meta::JsonInputArchive& ar, GetHandQueueResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "participants", message.participants);
}

void loadJson(meta::JsonInputArchive& ar, CreateDumpsResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "correlationId", message.correlationId);
}

void loadJson(meta::JsonInputArchive& ar, GetRoomsResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "rooms", message.rooms);
}

void loadJson(meta::JsonInputArchive& ar, GetParticipantListChunkResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "chunk", message.chunk);
}

void loadJson(meta::JsonInputArchive& ar, GetParticipantsResponse& message)
{
    loadJson(ar, static_cast<Response&>(message));
    readField(ar, "participants", message.participants);
}

} // namespace vadiz::signaling
