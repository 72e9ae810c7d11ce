// JSON reads of the conversation-wide notifications: features, feedback,
// movies, recordings, speech recognition, chat and breakout rooms.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/notifications_conference.h"

namespace vadiz::signaling {

using meta::readField;

void loadJson(meta::JsonInputArchive& ar, FeatureSetChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "features", message.features);
}

void loadJson(meta::JsonInputArchive& ar, FeaturesPerRoleChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "featuresPerRole", message.featuresPerRole);
}

void loadJson(meta::JsonInputArchive& ar, OptionsChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "options", message.options);
}

void loadJson(meta::JsonInputArchive& ar, JoinLinkChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "joinLink", message.joinLink);
}

void loadJson(meta::JsonInputArchive& ar, FeedbackReceived& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "feedback", message.feedback);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, MovieShareStarted& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "movieShareInfo", message.movieShareInfo);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, MovieShareStopped& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "movieId", message.movieId);
    readField(ar, "initiatorId", message.initiatorId);
    readField(ar, "source", message.source);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, RecordStarted& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "recordInfo", message.recordInfo);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, RecordStopped& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "recordMovieId", message.recordMovieId);
    readField(ar, "participant", message.participant);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, ASRStarted& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "asrInfo", message.asrInfo);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, ASRStopped& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, ChatMessage& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "direct", message.direct);
    readField(ar, "message", message.message);
}

void loadJson(meta::JsonInputArchive& ar, ChatRoomUpdated& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "eventType", message.eventType);
    readField(ar, "totalCount", message.totalCount);
    readField(ar, "firstParticipants", message.firstParticipants);
}

void loadJson(meta::JsonInputArchive& ar, RoomsUpdated& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "updates", message.updates);
}

void loadJson(meta::JsonInputArchive& ar, RoomParticipantsUpdated& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "roomId", message.roomId);
    readField(ar, "participantCount", message.participantCount);
    readField(ar, "addedParticipantIds", message.addedParticipantIds);
    readField(ar, "addedParticipants", message.addedParticipants);
    readField(ar, "removedParticipantMarkers", message.removedParticipantMarkers);
}

void loadJson(meta::JsonInputArchive& ar, RoomUpdated& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "events", message.events);
    readField(ar, "room", message.room);
    readField(ar, "roomId", message.roomId);
    readField(ar, "deactivate", message.deactivate);
}

} // namespace vadiz::signaling
