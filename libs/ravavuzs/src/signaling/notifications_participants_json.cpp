// JSON reads of the participant notifications.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/notifications_participants.h"

namespace vadiz::signaling {

using meta::readField;

void loadJson(meta::JsonInputArchive& ar, ParticipantAdded& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "callerId", message.callerId);
    readField(ar, "participant", message.participant);
}

void loadJson(meta::JsonInputArchive& ar, ParticipantJoined& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participant", message.participant);
    readField(ar, "mediaSettings", message.mediaSettings);
}

void loadJson(meta::JsonInputArchive& ar, MediaSettingsChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "mediaSettings", message.mediaSettings);
}

void loadJson(meta::JsonInputArchive& ar, ParticipantStateChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "participantState", message.participantState);
}

void loadJson(meta::JsonInputArchive& ar, ParticipantsStateChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participants", message.participants);
}

void loadJson(meta::JsonInputArchive& ar, RolesChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "adminId", message.adminId);
    readField(ar, "participantId", message.participantId);
    readField(ar, "roles", message.roles);
}

void loadJson(meta::JsonInputArchive& ar, MuteParticipant& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "adminId", message.adminId);
    readField(ar, "participantId", message.participantId);
    readField(ar, "muteStates", message.muteStates);
    readField(ar, "unmuteOptions", message.unmuteOptions);
    readField(ar, "mediaOptions", message.mediaOptions);
    readField(ar, "requestedMedia", message.requestedMedia);
    readField(ar, "stateUpdated", message.stateUpdated);
    readField(ar, "unmute", message.unmute);
    readField(ar, "muteAll", message.muteAll);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, PinParticipant& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "unpin", message.unpin);
    readField(ar, "roomId", message.roomId);
}

void loadJson(meta::JsonInputArchive& ar, ForceMediaSettingsChange& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "mediaSettings", message.mediaSettings);
    readField(ar, "reason", message.reason);
}

void loadJson(meta::JsonInputArchive& ar, PromoteParticipant& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "demote", message.demote);
    readField(ar, "mediaModifiers", message.mediaModifiers);
    readField(ar, "conversation", message.conversation);
}

void loadJson(meta::JsonInputArchive& ar, DecorativeParticipantIdChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "decorativeParticipantId", message.decorativeParticipantId);
    readField(ar, "decorativeExternalParticipantId", message.decorativeExternalParticipantId);
}

void loadJson(meta::JsonInputArchive& ar, ParticipantAnimojiChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
}

void loadJson(meta::JsonInputArchive& ar, StalledActivity& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "stalledParticipants", message.stalledParticipants);
}

void loadJson(meta::JsonInputArchive& ar, AudioActivity& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "activeParticipants", message.activeParticipants);
}

void loadJson(meta::JsonInputArchive& ar, SpeakerChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "speaker", message.speaker);
}

} // namespace vadiz::signaling
