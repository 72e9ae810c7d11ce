// JSON reads of the conversation, participant, room and media records. Each
// record reads its keys in the order of its members; required members are
// plain, optional ones std::optional, and readField applies the matching rule.

#include "vadiz/meta/json_archive.h"

#include <string>

#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

using meta::readField;

void loadJson(cereal::JSONInputArchive& ar, PeerId& record)
{
    readField(ar, "id", record.id);
    readField(ar, "type", record.type);
}

void loadJson(cereal::JSONInputArchive& ar, ExternalId& record)
{
    readField(ar, "id", record.id);
    // The type is the key module's ExternalIdType; its wire texts live here.
    std::string type;
    readField(ar, "type", type);
    record.type = externalIdTypeFromText(type);
}

void loadJson(cereal::JSONInputArchive& ar, MuteStates& record)
{
    readField(ar, "AUDIO", record.AUDIO);
    readField(ar, "VIDEO", record.VIDEO);
    readField(ar, "SCREEN_SHARING", record.SCREEN_SHARING);
    readField(ar, "MOVIE_SHARING", record.MOVIE_SHARING);
    readField(ar, "AUDIO_SHARING", record.AUDIO_SHARING);
}

void loadJson(cereal::JSONInputArchive& ar, MovieThumbnail& record)
{
    readField(ar, "url", record.url);
    readField(ar, "width", record.width);
    readField(ar, "height", record.height);
}

void loadJson(cereal::JSONInputArchive& ar, MovieShareInfo& record)
{
    readField(ar, "movieId", record.movieId);
    readField(ar, "externalMovieId", record.externalMovieId);
    readField(ar, "initiatorId", record.initiatorId);
    readField(ar, "title", record.title);
    readField(ar, "source", record.source);
    readField(ar, "duration", record.duration);
    readField(ar, "thumbnails", record.thumbnails);
}

void loadJson(cereal::JSONInputArchive& ar, ConversationRecordInfo& record)
{
    readField(ar, "recordMovieId", record.recordMovieId);
    readField(ar, "recordType", record.recordType);
    readField(ar, "initiator", record.initiator);
    readField(ar, "roleMap", record.roleMap);
    readField(ar, "recordStartTime", record.recordStartTime);
    readField(ar, "recordExternalMovieId", record.recordExternalMovieId);
    readField(ar, "recordExternalOwnerId", record.recordExternalOwnerId);
    readField(ar, "recordName", record.recordName);
}

void loadJson(cereal::JSONInputArchive& ar, AsrInfo& record)
{
    readField(ar, "initiatorId", record.initiatorId);
    readField(ar, "movieId", record.movieId);
}

void loadJson(cereal::JSONInputArchive& ar, Participant& record)
{
    readField(ar, "id", record.id);
    readField(ar, "idType", record.idType);
    readField(ar, "deviceIdx", record.deviceIdx);
    readField(ar, "externalId", record.externalId);
    readField(ar, "decorativeUserId", record.decorativeUserId);
    readField(ar, "decorativeExternalUserId", record.decorativeExternalUserId);
    readField(ar, "state", record.state);
    readField(ar, "peerId", record.peerId);
    readField(ar, "responders", record.responders);
    readField(ar, "responderTypes", record.responderTypes);
    readField(ar, "permissions", record.permissions);
    readField(ar, "mediaSettings", record.mediaSettings);
    readField(ar, "participantState", record.participantState);
    readField(ar, "roles", record.roles);
    readField(ar, "restricted", record.restricted);
    readField(ar, "muteStates", record.muteStates);
    readField(ar, "unmuteOptions", record.unmuteOptions);
    readField(ar, "movieShareInfos", record.movieShareInfos);
}

void loadJson(cereal::JSONInputArchive& ar, Conversation& record)
{
    readField(ar, "id", record.id);
    readField(ar, "state", record.state);
    readField(ar, "topology", record.topology);
    readField(ar, "participants", record.participants);
    readField(ar, "participantsLimit", record.participantsLimit);
    readField(ar, "features", record.features);
    readField(ar, "featuresPerRole", record.featuresPerRole);
    readField(ar, "multichatId", record.multichatId);
    readField(ar, "quilloMultichatId", record.quilloMultichatId);
    readField(ar, "recordInfo", record.recordInfo);
    readField(ar, "joinLink", record.joinLink);
    readField(ar, "pinnedParticipantId", record.pinnedParticipantId);
    readField(ar, "muteStates", record.muteStates);
    readField(ar, "options", record.options);
    readField(ar, "asrInfo", record.asrInfo);
}

void loadJson(cereal::JSONInputArchive& ar, ChatRoomParticipantId& record)
{
    readField(ar, "addedTs", record.addedTs);
    readField(ar, "id", record.id);
}

void loadJson(cereal::JSONInputArchive& ar, ChatRoomParticipant& record)
{
    readField(ar, "id", record.id);
    readField(ar, "externalId", record.externalId);
}

void loadJson(cereal::JSONInputArchive& ar, ChatRoom& record)
{
    readField(ar, "totalCount", record.totalCount);
    readField(ar, "firstParticipants", record.firstParticipants);
    readField(ar, "handCount", record.handCount);
}

void loadJson(cereal::JSONInputArchive& ar, ParticipantListChunk& record)
{
    readField(ar, "participants", record.participants);
    readField(ar, "countBefore", record.countBefore);
    readField(ar, "countAfter", record.countAfter);
    readField(ar, "markerFound", record.markerFound);
}

void loadJson(cereal::JSONInputArchive& ar, ParticipantListMarker& record)
{
    readField(ar, "rank", record.rank);
    readField(ar, "ts", record.ts);
    readField(ar, "id", record.id);
}

void loadJson(cereal::JSONInputArchive& ar, Room& record)
{
    readField(ar, "id", record.id);
    readField(ar, "name", record.name);
    readField(ar, "countdownSec", record.countdownSec);
    readField(ar, "timeoutMs", record.timeoutMs);
    readField(ar, "recordInfo", record.recordInfo);
    readField(ar, "asrInfo", record.asrInfo);
    readField(ar, "muteStates", record.muteStates);
    readField(ar, "participantCount", record.participantCount);
    readField(ar, "participantIds", record.participantIds);
    readField(ar, "addParticipantIds", record.addParticipantIds);
    readField(ar, "removeParticipantIds", record.removeParticipantIds);
    readField(ar, "participants", record.participants);
    readField(ar, "active", record.active);
    readField(ar, "pinnedParticipantId", record.pinnedParticipantId);
}

void loadJson(cereal::JSONInputArchive& ar, Rooms& record)
{
    readField(ar, "rooms", record.rooms);
    readField(ar, "roomId", record.roomId);
}

void loadJson(cereal::JSONInputArchive& ar, RoomsUpdate& record)
{
    readField(ar, "rooms", record.rooms);
    readField(ar, "roomIds", record.roomIds);
}

void loadJson(cereal::JSONInputArchive& ar, SessionDescription& record)
{
    readField(ar, "sdp", record.sdp);
    readField(ar, "type", record.type);
}

void loadJson(cereal::JSONInputArchive& ar, IceCandidate& record)
{
    readField(ar, "candidate", record.candidate);
    readField(ar, "sdpMid", record.sdpMid);
    readField(ar, "sdpMLineIndex", record.sdpMLineIndex);
}

void loadJson(cereal::JSONInputArchive& ar, TransmittedPayload& record)
{
    readField(ar, "sdp", record.sdp);
    readField(ar, "candidate", record.candidate);
    readField(ar, "candidates-removed", record.candidatesRemoved);
}

void loadJson(cereal::JSONInputArchive& ar, VideoEncodingLimits& record)
{
    readField(ar, "maxDimension", record.maxDimension);
    readField(ar, "maxBitrateK", record.maxBitrateK);
    readField(ar, "maxFramerate", record.maxFramerate);
    readField(ar, "degradationPreference", record.degradationPreference);
}

void loadJson(cereal::JSONInputArchive& ar, NetworkThresholds& record)
{
    readField(ar, "badNet", record.badNet);
    readField(ar, "goodNet", record.goodNet);
}

void loadJson(cereal::JSONInputArchive& ar, MediaModifiers& record)
{
    readField(ar, "denoise", record.denoise);
    readField(ar, "denoiseAnn", record.denoiseAnn);
}

void loadJson(cereal::JSONInputArchive& ar, FeedbackItem& record)
{
    readField(ar, "participantId", record.participantId);
    readField(ar, "times", record.times);
}

void loadJson(cereal::JSONInputArchive& ar, FeedbackSummary& record)
{
    readField(ar, "key", record.key);
    readField(ar, "totalCount", record.totalCount);
    readField(ar, "items", record.items);
}

void loadJson(cereal::JSONInputArchive& ar, ParticipantsStateEntry& record)
{
    readField(ar, "id", record.id);
    readField(ar, "participantState", record.participantState);
}

} // namespace vadiz::signaling
