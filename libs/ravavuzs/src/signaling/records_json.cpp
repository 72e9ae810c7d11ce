// JSON mapping of the conversation, participant, room and media records. Each
// record lists its keys once, in member order; the same list reads, writes
// and compares. Required members are plain, optional ones std::optional, and
// the field steps apply the matching rule.

#include "field_steps.h"

#include <string>
#include <utility>

#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

namespace detail {

template <>
struct Fields<PeerId> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("type", r.type...);
    }
};

template <>
struct Fields<MuteStates> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("AUDIO", r.AUDIO...);
        step("VIDEO", r.VIDEO...);
        step("SCREEN_SHARING", r.SCREEN_SHARING...);
        step("MOVIE_SHARING", r.MOVIE_SHARING...);
        step("AUDIO_SHARING", r.AUDIO_SHARING...);
    }
};

template <>
struct Fields<MovieThumbnail> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("url", r.url...);
        step("width", r.width...);
        step("height", r.height...);
    }
};

template <>
struct Fields<MovieShareInfo> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("movieId", r.movieId...);
        step("externalMovieId", r.externalMovieId...);
        step("initiatorId", r.initiatorId...);
        step("title", r.title...);
        step("source", r.source...);
        step("duration", r.duration...);
        step("thumbnails", r.thumbnails...);
    }
};

template <>
struct Fields<ConversationRecordInfo> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("recordMovieId", r.recordMovieId...);
        step("recordType", r.recordType...);
        step("initiator", r.initiator...);
        step("roleMap", r.roleMap...);
        step("recordStartTime", r.recordStartTime...);
        step("recordExternalMovieId", r.recordExternalMovieId...);
        step("recordExternalOwnerId", r.recordExternalOwnerId...);
        step("recordName", r.recordName...);
    }
};

template <>
struct Fields<AsrInfo> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("initiatorId", r.initiatorId...);
        step("movieId", r.movieId...);
    }
};

template <>
struct Fields<Participant> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("idType", r.idType...);
        step("deviceIdx", r.deviceIdx...);
        step("externalId", r.externalId...);
        step("decorativeUserId", r.decorativeUserId...);
        step("decorativeExternalUserId", r.decorativeExternalUserId...);
        step("state", r.state...);
        step("peerId", r.peerId...);
        step("responders", r.responders...);
        step("responderTypes", r.responderTypes...);
        step("permissions", r.permissions...);
        step("mediaSettings", r.mediaSettings...);
        step("participantState", r.participantState...);
        step("roles", r.roles...);
        step("restricted", r.restricted...);
        step("muteStates", r.muteStates...);
        step("unmuteOptions", r.unmuteOptions...);
        step("movieShareInfos", r.movieShareInfos...);
    }
};

template <>
struct Fields<Conversation> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("state", r.state...);
        step("topology", r.topology...);
        step("participants", r.participants...);
        step("participantsLimit", r.participantsLimit...);
        step("features", r.features...);
        step("featuresPerRole", r.featuresPerRole...);
        step("multichatId", r.multichatId...);
        step("quilloMultichatId", r.quilloMultichatId...);
        step("recordInfo", r.recordInfo...);
        step("joinLink", r.joinLink...);
        step("pinnedParticipantId", r.pinnedParticipantId...);
        step("muteStates", r.muteStates...);
        step("options", r.options...);
        step("asrInfo", r.asrInfo...);
    }
};

template <>
struct Fields<WaitingHallParticipantId> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("addedTs", r.addedTs...);
        step("id", r.id...);
    }
};

template <>
struct Fields<WaitingHallParticipant> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("externalId", r.externalId...);
    }
};

template <>
struct Fields<ChatRoomSummary> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("totalCount", r.totalCount...);
        step("firstParticipants", r.firstParticipants...);
        step("handCount", r.handCount...);
    }
};

template <>
struct Fields<ParticipantListChunk> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("participants", r.participants...);
        step("countBefore", r.countBefore...);
        step("countAfter", r.countAfter...);
        step("markerFound", r.markerFound...);
    }
};

template <>
struct Fields<ParticipantListMarker> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("rank", r.rank...);
        step("ts", r.ts...);
        step("id", r.id...);
    }
};

template <>
struct Fields<Room> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("name", r.name...);
        step("countdownSec", r.countdownSec...);
        step("timeoutMs", r.timeoutMs...);
        step("recordInfo", r.recordInfo...);
        step("asrInfo", r.asrInfo...);
        step("muteStates", r.muteStates...);
        step("participantCount", r.participantCount...);
        step("participantIds", r.participantIds...);
        step("addParticipantIds", r.addParticipantIds...);
        step("removeParticipantIds", r.removeParticipantIds...);
        step("participants", r.participants...);
        step("active", r.active...);
        step("pinnedParticipantId", r.pinnedParticipantId...);
    }
};

template <>
struct Fields<RoomsInfo> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("rooms", r.rooms...);
        step("roomId", r.roomId...);
    }
};

template <>
struct Fields<RoomsUpdate> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("rooms", r.rooms...);
        step("roomIds", r.roomIds...);
    }
};

template <>
struct Fields<SessionDescription> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("sdp", r.sdp...);
        step("type", r.type...);
    }
};

template <>
struct Fields<IceCandidate> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("candidate", r.candidate...);
        step("sdpMid", r.sdpMid...);
        step("sdpMLineIndex", r.sdpMLineIndex...);
    }
};

template <>
struct Fields<TransmittedDataPayload> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("sdp", r.sdp...);
        step("candidate", r.candidate...);
        step("candidates-removed", r.candidatesRemoved...);
    }
};

template <>
struct Fields<VideoConstraints> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("maxDimension", r.maxDimension...);
        step("maxBitrateK", r.maxBitrateK...);
        step("maxFramerate", r.maxFramerate...);
        step("degradationPreference", r.degradationPreference...);
    }
};

template <>
struct Fields<NetworkThresholds> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("badNet", r.badNet...);
        step("goodNet", r.goodNet...);
    }
};

template <>
struct Fields<MediaModifiers> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("denoise", r.denoise...);
        step("denoiseAnn", r.denoiseAnn...);
    }
};

template <>
struct Fields<FeedbackItem> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("participantId", r.participantId...);
        step("times", r.times...);
    }
};

template <>
struct Fields<FeedbackEntry> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("key", r.key...);
        step("totalCount", r.totalCount...);
        step("items", r.items...);
    }
};

template <>
struct Fields<ParticipantStateEntry> {
    template <class Step, class... R>
    static void visit(Step& step, R&... r)
    {
        step("id", r.id...);
        step("participantState", r.participantState...);
    }
};

} // namespace detail

// The type is the key module's ExternalIdType, whose wire texts are not its
// printed names, so it is mapped here rather than through an enum table.
void loadJson(cereal::JSONInputArchive& ar, ExternalId& record)
{
    meta::readField(ar, "id", record.id);
    std::string type;
    meta::readField(ar, "type", type);
    record.type = externalIdTypeFromText(type);
}

void saveJson(cereal::JSONOutputArchive& ar, const ExternalId& record)
{
    meta::writeField(ar, "id", record.id);
    meta::writeField(ar, "type", std::string(externalIdTypeText(record.type)));
}

Room makeRoomRenameEntry(std::int64_t id, std::string name)
{
    Room room;
    room.id = id;
    room.name = std::move(name);
    room.active = false;
    return room;
}

Room makeNewRoomEntry(std::optional<std::string> name, std::optional<std::uint32_t> countdownSec)
{
    Room room;
    room.name = std::move(name);
    room.countdownSec = countdownSec;
    room.participantCount = kNewRoomParticipantCount;
    room.active = false;
    return room;
}

VADIZ_RECORD_JSON(PeerId)
VADIZ_RECORD_JSON(MuteStates)
VADIZ_RECORD_JSON(MovieThumbnail)
VADIZ_RECORD_JSON(MovieShareInfo)
VADIZ_RECORD_JSON(ConversationRecordInfo)
VADIZ_RECORD_JSON(AsrInfo)
VADIZ_RECORD_JSON(Participant)
VADIZ_RECORD_JSON(Conversation)
VADIZ_RECORD_JSON(WaitingHallParticipantId)
VADIZ_RECORD_JSON(WaitingHallParticipant)
VADIZ_RECORD_JSON(ChatRoomSummary)
VADIZ_RECORD_JSON(ParticipantListChunk)
VADIZ_RECORD_JSON(ParticipantListMarker)
VADIZ_RECORD_JSON(Room)
VADIZ_RECORD_JSON(RoomsInfo)
VADIZ_RECORD_JSON(RoomsUpdate)
VADIZ_RECORD_JSON(SessionDescription)
VADIZ_RECORD_JSON(IceCandidate)
VADIZ_RECORD_JSON(TransmittedDataPayload)
VADIZ_RECORD_JSON(VideoConstraints)
VADIZ_RECORD_JSON(NetworkThresholds)
VADIZ_RECORD_JSON(MediaModifiers)
VADIZ_RECORD_JSON(FeedbackItem)
VADIZ_RECORD_JSON(FeedbackEntry)
VADIZ_RECORD_JSON(ParticipantStateEntry)

} // namespace vadiz::signaling
