// The shared records written back: each case reads a document into one
// record, writes it compactly and compares with the text it must give (keys
// in mapping order, empty optionals left out, enumerations as text), then
// reads that text again into an equal record. Also the entries the SDK builds
// for its session-room operations.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "read_test_support.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {
namespace {

using testing::readRecord;

template <class T>
std::string writeBack(const std::string& json)
{
    const T first = readRecord<T>(json);
    const std::string written = meta::toCompactJson(first);
    const T second = readRecord<T>(written);
    EXPECT_EQ(second, first) << written;
    EXPECT_FALSE(second != first);
    return written;
}

struct WriteCase {
    std::string name;
    std::function<std::string(const std::string&)> writeBack;
    std::string input;
    std::string written; // the input itself when empty
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

template <class T>
WriteCase record(std::string name, std::string input, std::string written = {})
{
    return {std::move(name), &writeBack<T>, std::move(input), std::move(written)};
}

class RecordWriteBack : public ::testing::TestWithParam<WriteCase> {};

TEST_P(RecordWriteBack, WritesTheExpectedTextAndReadsBackEqual)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.writeBack(c.input), c.written.empty() ? c.input : c.written);
}

const std::string kFullParticipant =
    R"({"id":42,"idType":"USER","deviceIdx":3,"externalId":{"id":"ext-42","type":"Orbo"},"decorativeUserId":"deco-42",)"
    R"("decorativeExternalUserId":{"id":"anon-7","type":"ANONYM"},"state":"ACCEPTED","peerId":{"id":9001,"type":"WEB_SOCKET"},)"
    R"("responders":[7,8],"responderTypes":["USER","GROUP"],"permissions":["MUTE_PARTICIPANTS","REMOVE_JOIN_LINK"],)"
    R"("mediaSettings":{"isAudioEnabled":true,"isVideoEnabled":false,"isDataEnabled":true,"isScreenSharingEnabled":false,)"
    R"("isFastScreenSharingEnabled":true,"isAudioSharingEnabled":false,"isAnimojiEnabled":true,"audioBitrateBps":32000,)"
    R"("videoBitrateBps":9223372036854775807},"participantState":{"state":{"a":"1","hand":"up"}},"roles":["CREATOR","ADMIN"],)"
    R"("restricted":false,"muteStates":{"AUDIO":"MUTE","VIDEO":"MUTE_PERMANENT","SCREEN_SHARING":"MUTE","MOVIE_SHARING":"MUTE",)"
    R"("AUDIO_SHARING":"MUTE_PERMANENT"},"unmuteOptions":["AUDIO","VIDEO","SCREEN_SHARING","MOVIE_SHARING","AUDIO_SHARING"],)"
    R"("movieShareInfos":[{"movieId":77,"externalMovieId":"ext-77","initiatorId":"u42:d3","title":"Trailer","source":"MOVIE",)"
    R"("duration":120,"thumbnails":[{"url":"https://img/1.jpg","width":320,"height":180}]}]})";

const std::string kFullConversation =
    R"({"id":"conv-1","state":"ENDED","topology":"DIRECT","participants":[{"state":"HUNGUP","mediaSettings":{}}],)"
    R"("participantsLimit":100,"features":["ADD_PARTICIPANT","RECORD","MOVIE_SHARE","ASR"],)"
    R"("featuresPerRole":{"ADD_PARTICIPANT":["CREATOR"],"ASR":[]},"multichatId":-1,"quilloMultichatId":5678,)"
    R"("recordInfo":{"recordMovieId":555,"recordType":"STREAM","initiator":"u42","roleMap":{},"recordStartTime":1700000000000},)"
    R"("joinLink":"https://join/abc","pinnedParticipantId":"u42","muteStates":{"MOVIE_SHARING":"MUTE"},)"
    R"("options":["REQUIRE_AUTH_TO_JOIN","AUDIENCE_MODE","WAITING_HALL","FEEDBACK","RECURRING","ASR"],)"
    R"("asrInfo":{"initiatorId":"u42","movieId":808}})";

const std::string kFullRoom =
    R"({"id":7,"name":"B","countdownSec":4294967295,"timeoutMs":60000,"recordInfo":{"recordMovieId":1,"recordType":"RECORD",)"
    R"("initiator":"i","roleMap":{"u1":"KING"},"recordStartTime":2,"recordExternalMovieId":"x","recordExternalOwnerId":"o",)"
    R"("recordName":"n"},"asrInfo":{"initiatorId":"u","movieId":3},"muteStates":{},"participantCount":2,"participantIds":["a","b"],)"
    R"("addParticipantIds":[],"removeParticipantIds":["c"],"participants":{"participants":[{"state":"CALLED","mediaSettings":{}}],)"
    R"("countBefore":0,"countAfter":10,"markerFound":true},"active":true,"pinnedParticipantId":"a"})";

INSTANTIATE_TEST_SUITE_P(
    SharedRecords, RecordWriteBack,
    ::testing::Values(
        record<MediaSettings>("MediaSettingsEmpty", "{}"),
        record<MediaSettings>("MediaSettingsMistypedAreAbsent", R"({"isAudioEnabled":1,"videoBitrateBps":1.5})", "{}"),
        record<MediaSettings>("MediaSettingsBitrateBeyondInt64IsAbsent",
                              R"({"audioBitrateBps":9223372036854775808,"isAnimojiEnabled":false})", R"({"isAnimojiEnabled":false})"),
        record<VideoConstraints>("ConstraintsInKeyOrder", R"({"degradationPreference":"balanced","maxDimension":1280})",
                                 R"({"maxDimension":1280,"degradationPreference":"balanced"})"),
        record<VideoConstraints>("ConstraintsBeyondInt32AreAbsent", R"({"maxBitrateK":3000000000,"maxFramerate":30})",
                                 R"({"maxFramerate":30})"),
        record<ExternalId>("ExternalIdTexts", R"({"id":"1","type":"NUVIO"})"),
        record<ExternalId>("ExternalIdUnknownType", R"({"id":"42","type":"unknown"})", R"({"id":"42","type":"UNKNOWN"})"),
        record<ExternalId>("ExternalIdUpperCaseOrboIsUnknown", R"({"id":"42","type":"ORBO"})", R"({"id":"42","type":"UNKNOWN"})"),
        record<WaitingHallParticipantId>("WaitingHallIdInKeyOrder", R"({"id":"x","addedTs":17})", R"({"addedTs":17,"id":"x"})"),
        record<WaitingHallParticipant>("WaitingHallEntryWithoutExternalId", R"({"id":{"addedTs":5,"id":"u1"},"externalId":"x"})",
                                       R"({"id":{"addedTs":5,"id":"u1"}})"),
        record<WaitingHallParticipant>("WaitingHallEntryWithExternalId",
                                       R"({"id":{"addedTs":5,"id":"u1"},"externalId":{"id":"e","type":"ANONYM"}})"),
        record<MediaModifiers>("ModifiersEmpty", "{}"),
        record<MediaModifiers>("ModifiersMistypedAreAbsent", R"({"denoise":true,"denoiseAnn":1})", R"({"denoise":true})"),
        record<MediaModifiers>("ModifiersOnlyAnnOff", R"({"denoiseAnn":false})"),
        record<ChatRoomSummary>("ChatRoomTotalOnly", R"({"totalCount":0})"),
        record<ChatRoomSummary>("ChatRoomEmptyEntries", R"({"totalCount":3,"firstParticipants":[],"handCount":1})"),
        record<ChatRoomSummary>("ChatRoomFractionalHandsAreAbsent", R"({"totalCount":3,"handCount":2.5})", R"({"totalCount":3})"),
        record<SessionDescription>("DescriptionInKeyOrder", R"({"type":"offer","sdp":"v=0\r\n"})",
                                   R"({"sdp":"v=0\r\n","type":"offer"})"),
        record<IceCandidate>("Candidate", R"({"candidate":"candidate:1 1 udp","sdpMid":"0","sdpMLineIndex":-1})"),
        record<TransmittedDataPayload>("PayloadEmpty", "{}"),
        record<TransmittedDataPayload>("PayloadEmptyRemovedList", R"({"candidates-removed":[]})"),
        record<NetworkThresholds>("ThresholdsFloatsWidened", R"({"badNet":{"rtt":0.1,"loss":5},"goodNet":{"rtt":300,"loss":0}})",
                                  R"({"badNet":{"rtt":0.10000000149011612,"loss":5.0},"goodNet":{"rtt":300.0,"loss":0.0}})"),
        record<FeedbackEntry>("FeedbackEntry", R"({"key":"LIKE","totalCount":2,"items":[{"participantId":"u","times":[1,-2]}]})"),
        record<ParticipantStateEntry>("StateEntryWithoutState", R"({"id":"u"})"),
        record<MovieThumbnail>("Thumbnail", R"({"url":"u","width":0,"height":-1})"),
        record<MovieShareInfo>("MovieShareFourKeys", R"({"source":"STREAM","title":"t","initiatorId":"u","movieId":5})",
                               R"({"movieId":5,"initiatorId":"u","title":"t","source":"STREAM"})"),
        record<MovieShareInfo>("MovieShareLowerCaseSource", R"({"movieId":5,"initiatorId":"u","title":"t","source":"movie"})",
                               R"({"movieId":5,"initiatorId":"u","title":"t","source":"UNKNOWN"})"),
        record<MovieShareInfo>("MovieShareEmptyThumbnails",
                               R"({"movieId":5,"initiatorId":"u","title":"t","source":"MOVIE","thumbnails":[]})"),
        record<MovieShareInfo>("MovieShareBadOptionalsAreAbsent",
                               R"({"movieId":5,"initiatorId":"u","title":"t","source":"MOVIE","duration":3000000000,)"
                               R"("externalMovieId":1,"thumbnails":["u"]})",
                               R"({"movieId":5,"initiatorId":"u","title":"t","source":"MOVIE"})"),
        record<ConversationRecordInfo>("RecordInfoRequiredOnly",
                                       R"({"recordMovieId":1,"recordType":"RECORD","initiator":"i","roleMap":{},"recordStartTime":2})"),
        record<ConversationRecordInfo>(
            "RecordInfoRolesByName",
            R"({"recordMovieId":1,"recordType":"live","initiator":"i","roleMap":{"b":"PAWN","a":"KING","c":"ROOK","a":"PAWN"},)"
            R"("recordStartTime":2,"recordName":3})",
            R"({"recordMovieId":1,"recordType":"UNKNOWN","initiator":"i","roleMap":{"a":"KING","b":"PAWN","c":"UNKNOWN"},"recordStartTime":2})"),
        record<AsrInfo>("AsrInfo", R"({"initiatorId":"u","movieId":-5})"),
        record<PeerId>("PeerEmpty", "{}"),
        record<PeerId>("PeerTypeOnly", R"({"type":"REMOTE"})"),
        record<MuteStates>("MuteStatesOneMedium", R"({"VIDEO":true,"AUDIO":"MUTE"})", R"({"AUDIO":"MUTE"})"),
        record<Participant>("ParticipantStateAndSettingsOnly", R"({"mediaSettings":{},"state":"ACCEPTED"})",
                            R"({"state":"ACCEPTED","mediaSettings":{}})"),
        record<Participant>("ParticipantEveryKey", kFullParticipant),
        record<Participant>("ParticipantUnknownTexts",
                            R"({"idType":"BOT","state":"accepted","mediaSettings":{},"roles":["OWNER"],"permissions":["FLY"]})",
                            R"({"idType":"UNKNOWN","state":"UNKNOWN","permissions":["UNKNOWN"],"mediaSettings":{},"roles":["UNKNOWN"]})"),
        record<Participant>("ParticipantDeviceIndexLowBits", R"({"deviceIdx":200,"state":"CALLED","mediaSettings":{}})",
                            R"({"deviceIdx":-56,"state":"CALLED","mediaSettings":{}})"),
        record<Participant>("ParticipantDeviceIndexFractionIsAbsent", R"({"deviceIdx":2.5,"state":"CALLED","mediaSettings":{}})",
                            R"({"state":"CALLED","mediaSettings":{}})"),
        record<Participant>("ParticipantMixedResponderTypesAreAbsent",
                            R"({"state":"CALLED","mediaSettings":{},"responderTypes":["USER",7],"responders":[]})",
                            R"({"state":"CALLED","responders":[],"mediaSettings":{}})"),
        record<Participant>("ParticipantEmptyStateMap", R"({"state":"CALLED","mediaSettings":{},"participantState":{"state":{}}})"),
        record<Participant>("ParticipantStateMapByName",
                            R"({"state":"CALLED","mediaSettings":{},"participantState":{"state":{"b":"2","a":"1"}}})",
                            R"({"state":"CALLED","mediaSettings":{},"participantState":{"state":{"a":"1","b":"2"}}})"),
        record<Participant>("ParticipantMovieElementNotObjectDropsTheList",
                            R"({"state":"CALLED","mediaSettings":{},"movieShareInfos":[1]})", R"({"state":"CALLED","mediaSettings":{}})"),
        record<Conversation>("ConversationRequiredOnly", R"({"id":"c","state":"STARTED","topology":"SERVER","participantsLimit":0})"),
        record<Conversation>("ConversationEveryKey", kFullConversation),
        record<ParticipantListChunk>("ChunkEmpty", "{}"),
        record<ParticipantListChunk>("Chunk", R"({"participants":[],"countBefore":-1,"countAfter":2147483647,"markerFound":false})"),
        record<ParticipantListMarker>("Marker", R"({"rank":1,"ts":2,"id":"u"})"),
        record<Room>("RoomEmpty", "{}"),
        record<Room>("RoomEveryKey", kFullRoom),
        record<Room>("RoomNegativeCountdownIsAbsent", R"({"countdownSec":-1,"name":"n"})", R"({"name":"n"})"),
        record<RoomsInfo>("RoomsWithoutCurrent", R"({"rooms":[]})"),
        record<RoomsInfo>("RoomsWithCurrent", R"({"roomId":3,"rooms":[{},{"id":3}]})", R"({"rooms":[{},{"id":3}],"roomId":3})"),
        record<RoomsUpdate>("RoomsUpdateEmpty", "{}"),
        record<RoomsUpdate>("RoomsUpdate", R"({"rooms":[{"active":false}],"roomIds":[]})")),
    [](const auto& info) { return info.param.name; });

TEST(SessionRoomEntries, RenameEntryCarriesIdNameAndInactive)
{
    EXPECT_EQ(meta::toCompactJson(makeRoomRenameEntry(7, "B")), R"({"id":7,"name":"B","active":false})");
}

TEST(SessionRoomEntries, NewRoomEntryHasNoIdAndAskForAThousand)
{
    EXPECT_EQ(meta::toCompactJson(makeNewRoomEntry(std::nullopt, std::nullopt)), R"({"participantCount":1000,"active":false})");
    EXPECT_EQ(meta::toCompactJson(makeNewRoomEntry("Team", 300u)),
              R"({"name":"Team","countdownSec":300,"participantCount":1000,"active":false})");
}

TEST(RecordWriting, ValuesOutsideTheEnumerationsWriteUnknown)
{
    Participant p;
    p.state = static_cast<ParticipantCallState>(77);
    p.idType = static_cast<ParticipantType>(3);
    p.peerId = PeerId{std::nullopt, static_cast<PeerType>(255)};
    p.muteStates = MuteStates{static_cast<ConversationMuteState>(3), {}, {}, {}, {}};
    EXPECT_EQ(meta::toCompactJson(p),
              R"({"idType":"UNKNOWN","state":"UNKNOWN","peerId":{"type":"UNKNOWN"},"mediaSettings":{},"muteStates":{"AUDIO":"UNKNOWN"}})");
    EXPECT_EQ(meta::toCompactJson(ExternalId{"x", static_cast<ExternalIdType>(4)}), R"({"id":"x","type":"UNKNOWN"})");
}

TEST(RecordWriting, TextsAreEscaped)
{
    EXPECT_EQ(meta::toCompactJson(SessionDescription{"a\"b\\c\n\t\x01/é", "x"}), "{\"sdp\":\"a\\\"b\\\\c\\n\\t\\u0001/é\",\"type\":\"x\"}");
}

TEST(RecordEquality, OptionalsListsAndNestedRecordsCompareByValue)
{
    const auto participant = readRecord<Participant>(kFullParticipant);
    EXPECT_EQ(participant, participant);
    auto changed = participant;
    changed.movieShareInfos->front().thumbnails->front().height = 181;
    EXPECT_NE(changed, participant);
    changed = participant;
    changed.responders->push_back(9);
    EXPECT_NE(changed, participant);
    changed = participant;
    changed.decorativeUserId.reset();
    EXPECT_NE(changed, participant);
    changed = participant;
    changed.participantState->state["hand"] = "down";
    EXPECT_NE(changed, participant);
}

} // namespace
} // namespace vadiz::signaling
