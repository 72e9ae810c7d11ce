// Reading the nested records: every key of a full participant, the optional
// rule (absent or mistyped leaves a member empty, a failure inside a present
// record fails the whole read), enumerations, maps and lists.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "read_test_support.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {
namespace {

using testing::failureText;
using testing::readRecord;

const std::string kNotFound = "JSON Parsing failed - provided NVP (";

std::string notFound(const std::string& key) { return kNotFound + key + ") not found"; }

TEST(ParticipantRecord, ReadsEveryKey)
{
    const auto p = readRecord<Participant>(R"({
        "id": 42, "idType": "USER", "deviceIdx": 3,
        "externalId": {"id": "ext-42", "type": "Orbo"},
        "decorativeUserId": "deco-42",
        "decorativeExternalUserId": {"id": "anon-7", "type": "ANONYM"},
        "state": "ACCEPTED",
        "peerId": {"id": 9001, "type": "WEB_SOCKET"},
        "responders": [7, 8], "responderTypes": ["USER", "GROUP"],
        "permissions": ["MUTE_PARTICIPANTS", "REMOVE_JOIN_LINK"],
        "mediaSettings": {"isAudioEnabled": true, "isVideoEnabled": false, "audioBitrateBps": 32000},
        "participantState": {"state": {"hand": "1"}},
        "roles": ["CREATOR", "ADMIN"], "restricted": false,
        "muteStates": {"AUDIO": "MUTE", "VIDEO": "MUTE_PERMANENT"},
        "unmuteOptions": ["AUDIO", "VIDEO"],
        "movieShareInfos": [{"movieId": 77, "externalMovieId": "ext-77", "initiatorId": "u42:d3",
                             "title": "Trailer", "source": "MOVIE", "duration": 120,
                             "thumbnails": [{"url": "https://img/1.jpg", "width": 320, "height": 180}]}]
    })");

    Participant expected;
    expected.id = 42;
    expected.idType = ParticipantType::USER;
    expected.deviceIdx = 3;
    expected.externalId = ExternalId{"ext-42", ExternalIdType::ORBO};
    expected.decorativeUserId = "deco-42";
    expected.decorativeExternalUserId = ExternalId{"anon-7", ExternalIdType::ANONYM};
    expected.state = ParticipantCallState::ACCEPTED;
    expected.peerId = PeerId{9001, PeerType::WEB_SOCKET};
    expected.responders = std::vector<std::int64_t>{7, 8};
    expected.responderTypes = std::vector{ParticipantType::USER, ParticipantType::GROUP};
    expected.permissions = std::vector{ParticipantPermission::MUTE_PARTICIPANTS, ParticipantPermission::REMOVE_JOIN_LINK};
    expected.mediaSettings.isAudioEnabled = true;
    expected.mediaSettings.isVideoEnabled = false;
    expected.mediaSettings.audioBitrateBps = 32000;
    expected.participantState = ParticipantStateRecord{{{"hand", "1"}}};
    expected.roles = std::vector{ParticipantRole::CREATOR, ParticipantRole::ADMIN};
    expected.restricted = false;
    expected.muteStates = MuteStates{ConversationMuteState::MUTE, ConversationMuteState::MUTE_PERMANENT, {}, {}, {}};
    expected.unmuteOptions = std::vector{MediaType::AUDIO, MediaType::VIDEO};
    expected.movieShareInfos = std::vector{MovieShareInfo{
        77, "ext-77", "u42:d3", "Trailer", MovieSource::MOVIE, 120,
        std::vector{MovieThumbnail{"https://img/1.jpg", 320, 180}}}};
    EXPECT_EQ(p, expected);
}

TEST(ParticipantRecord, StateAndMediaSettingsAloneLeaveEverythingElseEmpty)
{
    Participant expected;
    expected.state = ParticipantCallState::CALLED;
    EXPECT_EQ(readRecord<Participant>(R"({"state":"CALLED","mediaSettings":{}})"), expected);
}

// One case per rule: a document, and the participant it must give.
struct ParticipantCase {
    std::string name;
    std::string json;
    std::function<void(Participant&)> expect; // edits a participant with state ACCEPTED
    friend void PrintTo(const ParticipantCase& c, std::ostream* os) { *os << c.name; }
};

class ParticipantRules : public ::testing::TestWithParam<ParticipantCase> {};

TEST_P(ParticipantRules, Read)
{
    Participant expected;
    expected.state = ParticipantCallState::ACCEPTED;
    GetParam().expect(expected);
    EXPECT_EQ(readRecord<Participant>(GetParam().json), expected);
}

INSTANTIATE_TEST_SUITE_P(
    OptionalRule, ParticipantRules,
    ::testing::Values(
        ParticipantCase{"LowerCaseStateIsUnknown", R"({"state":"called","mediaSettings":{}})",
                        [](Participant& p) { p.state = ParticipantCallState::UNKNOWN; }},
        ParticipantCase{"UnmuteInRecordIsUnknown", R"({"state":"ACCEPTED","mediaSettings":{},"muteStates":{"AUDIO":"UNMUTE"}})",
                        [](Participant& p) { p.muteStates = MuteStates{ConversationMuteState::UNKNOWN, {}, {}, {}, {}}; }},
        ParticipantCase{"DeviceIndexKeepsLowEightBits", R"({"state":"ACCEPTED","mediaSettings":{},"deviceIdx":300})",
                        [](Participant& p) { p.deviceIdx = 44; }},
        ParticipantCase{"DeviceIndexBeyondInt32IsEmpty",
                        R"({"state":"ACCEPTED","mediaSettings":{},"deviceIdx":4294967296})", [](Participant&) {}},
        ParticipantCase{"MistypedOptionalsAreEmpty",
                        R"({"state":"ACCEPTED","mediaSettings":{},"id":"42","idType":2,"restricted":1,
                            "decorativeUserId":7,"responders":[1,"x"],"roles":"ADMIN","peerId":5,
                            "externalId":"ext","muteStates":true})",
                        [](Participant&) {}},
        ParticipantCase{"ArrayAsOptionalRecordIsAnEmptyRecord",
                        R"({"state":"ACCEPTED","mediaSettings":[],"peerId":[],"muteStates":[]})",
                        [](Participant& p) {
                            p.peerId = PeerId{};
                            p.muteStates = MuteStates{};
                        }},
        ParticipantCase{"UnknownEnumTextsInListsReadZero",
                        R"({"state":"ACCEPTED","mediaSettings":{},"roles":["KING","ADMIN"],"unmuteOptions":["audio"]})",
                        [](Participant& p) {
                            p.roles = std::vector{ParticipantRole::UNKNOWN, ParticipantRole::ADMIN};
                            p.unmuteOptions = std::vector{MediaType::UNKNOWN};
                        }},
        ParticipantCase{"KeysInAnyOrderAndUnknownKeysIgnored",
                        R"({"future":{"x":[1]},"mediaSettings":{"isDataEnabled":true},"id":7,"state":"ACCEPTED"})",
                        [](Participant& p) {
                            p.id = 7;
                            p.mediaSettings.isDataEnabled = true;
                        }},
        ParticipantCase{"EmptyListsArePresent", R"({"state":"ACCEPTED","mediaSettings":{},"responders":[],"roles":[]})",
                        [](Participant& p) {
                            p.responders = std::vector<std::int64_t>{};
                            p.roles = std::vector<ParticipantRole>{};
                        }}),
    [](const auto& info) { return info.param.name; });

// A document that must fail, and the exact text it fails with.
struct FailureCase {
    std::string name;
    std::function<void()> read;
    std::string text;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class RecordFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RecordFailures, FailWithTheReadersText) { EXPECT_EQ(failureText(GetParam().read), GetParam().text); }

template <class T>
std::function<void()> reading(std::string json)
{
    return [json] { (void)readRecord<T>(json); };
}

const std::string kIsString = "rapidjson internal assertion failure: IsString()";
const std::string kIsObject = "rapidjson internal assertion failure: IsObject()";
const std::string kIsArray = "rapidjson internal assertion failure: IsArray()";
const std::string kInt = "rapidjson internal assertion failure: data_.f.flags & kIntFlag";
const std::string kInt64 = "rapidjson internal assertion failure: data_.f.flags & kInt64Flag";

INSTANTIATE_TEST_SUITE_P(
    RequiredKeys, RecordFailures,
    ::testing::Values(
        FailureCase{"ParticipantWithoutMediaSettings", reading<Participant>(R"({"state":"ACCEPTED"})"),
                    notFound("mediaSettings")},
        FailureCase{"ParticipantWithoutState", reading<Participant>(R"({"mediaSettings":{}})"), notFound("state")},
        FailureCase{"ParticipantStateNotText", reading<Participant>(R"({"state":2,"mediaSettings":{}})"), kIsString},
        FailureCase{"MediaSettingsScalar", reading<Participant>(R"({"state":"ACCEPTED","mediaSettings":true})"), kIsObject},
        FailureCase{"ExternalIdInsidePresentOptionalLacksType",
                    reading<Participant>(R"({"state":"ACCEPTED","mediaSettings":{},"externalId":{"id":"x"}})"),
                    notFound("type")},
        FailureCase{"ParticipantStateWithoutStateMap",
                    reading<Participant>(R"({"state":"ACCEPTED","mediaSettings":{},"participantState":{}})"),
                    notFound("state")},
        FailureCase{"ThumbnailInsideMovieShareLacksHeight",
                    reading<Participant>(R"({"state":"ACCEPTED","mediaSettings":{},"movieShareInfos":[
                        {"movieId":1,"initiatorId":"u","title":"t","source":"MOVIE","thumbnails":[{"url":"u","width":1}]}]})"),
                    notFound("height")},
        FailureCase{"ConversationWithoutLimit", reading<Conversation>(R"({"id":"c","state":"ACTIVE","topology":"SERVER"})"),
                    notFound("participantsLimit")},
        FailureCase{"ConversationLimitAsText",
                    reading<Conversation>(R"({"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":"8"})"), kInt},
        FailureCase{"ConversationIdAsNumber",
                    reading<Conversation>(R"({"id":1,"state":"ACTIVE","topology":"SERVER","participantsLimit":8})"), kIsString},
        FailureCase{"ParticipantElementThatIsAnArrayHasNoKeys",
                    reading<Conversation>(R"({"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8,
                                             "participants":[[]]})"),
                    notFound("state")},
        FailureCase{"RecordInfoWithoutRoleMap",
                    reading<Conversation>(R"({"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8,
                        "recordInfo":{"recordMovieId":1,"recordType":"RECORD","initiator":"u","recordStartTime":2}})"),
                    notFound("roleMap")},
        FailureCase{"RoleMapAsArray",
                    reading<ConversationRecordInfo>(
                        R"({"recordMovieId":1,"recordType":"RECORD","initiator":"u","roleMap":[],"recordStartTime":2})"),
                    "JSON Parsing error - not a map"},
        FailureCase{"RoleMapValueNotText",
                    reading<ConversationRecordInfo>(
                        R"({"recordMovieId":1,"recordType":"RECORD","initiator":"u","roleMap":{"u":1},"recordStartTime":2})"),
                    kIsString},
        FailureCase{"RecordMovieIdFractional",
                    reading<ConversationRecordInfo>(
                        R"({"recordMovieId":1.5,"recordType":"RECORD","initiator":"u","roleMap":{},"recordStartTime":2})"),
                    kInt64},
        FailureCase{"RoomsObjectWithoutRooms", reading<RoomsInfo>(R"({"roomId":4})"), notFound("rooms")},
        FailureCase{"RoomsListNotArray", reading<RoomsInfo>(R"({"rooms":{"id":1}})"), kIsArray},
        FailureCase{"RoomRecordInfoWithoutType", reading<Room>(R"({"recordInfo":{"recordMovieId":1}})"), notFound("recordType")},
        FailureCase{"ChatRoomParticipantIdWithoutTimestamp", reading<ChatRoomSummary>(R"({"totalCount":1,"firstParticipants":[{"id":{"id":"u"}}]})"),
                    notFound("addedTs")},
        FailureCase{"AsrInfoWithoutMovieId", reading<AsrInfo>(R"({"initiatorId":"u"})"), notFound("movieId")},
        FailureCase{"IceCandidateWithoutLineIndex", reading<IceCandidate>(R"({"candidate":"c","sdpMid":"0"})"),
                    notFound("sdpMLineIndex")},
        FailureCase{"RemovedCandidateLacksMid",
                    reading<TransmittedDataPayload>(R"({"candidates-removed":[{"candidate":"c","sdpMLineIndex":0}]})"),
                    notFound("sdpMid")},
        FailureCase{"NetworkThresholdWithoutLoss", reading<NetworkThresholds>(R"({"badNet":{"rtt":1}})"), notFound("loss")},
        FailureCase{"FeedbackWithoutItems", reading<FeedbackEntry>(R"({"key":"LIKE","totalCount":1})"), notFound("items")},
        FailureCase{"FeedbackTimesWithText", reading<FeedbackItem>(R"({"participantId":"u","times":[1,"2"]})"), kInt64},
        FailureCase{"ParticipantsStateEntryWithoutId", reading<ParticipantStateEntry>(R"({})"), notFound("id")},
        FailureCase{"ThumbnailWidthAsText", reading<MovieThumbnail>(R"({"url":"u","width":"1","height":1})"), kInt},
        FailureCase{"RecordNotAnObject", reading<AsrInfo>(R"("asr")"), kIsObject}),
    [](const auto& info) { return info.param.name; });

TEST(ConversationRecord, MapsReadByDocumentOrderAndFirstNameWins)
{
    const auto c = readRecord<Conversation>(R"({"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8,
        "featuresPerRole":{"RECORD":["CREATOR","ADMIN"],"RECORD":["ADMIN"],"BOGUS":["ADMIN"],"OTHER":["CREATOR"]},
        "recordInfo":{"recordMovieId":1,"recordType":"STREAM","initiator":"u","roleMap":{"u1":"KING","u1":"PAWN"},
                      "recordStartTime":2}})");
    ASSERT_TRUE(c.featuresPerRole);
    const std::map<Feature, std::vector<ParticipantRole>> expectedFeatures{
        {Feature::RECORD, {ParticipantRole::CREATOR, ParticipantRole::ADMIN}},
        {Feature::UNKNOWN, {ParticipantRole::ADMIN}}, // both unknown names become key 0; the first stays
    };
    EXPECT_EQ(*c.featuresPerRole, expectedFeatures);
    ASSERT_TRUE(c.recordInfo);
    EXPECT_EQ(c.recordInfo->recordType, RecordType::STREAM);
    EXPECT_EQ(c.recordInfo->roleMap, (std::map<std::string, ConferenceRecordRole>{{"u1", ConferenceRecordRole::KING}}));
}

TEST(ConversationRecord, EmptyObjectIsAnEmptyMapButAnArrayIsNoMap)
{
    const std::string head = R"({"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8,)";
    const auto withObject = readRecord<Conversation>(head + R"("featuresPerRole":{},"multichatId":3})");
    ASSERT_TRUE(withObject.featuresPerRole);
    EXPECT_TRUE(withObject.featuresPerRole->empty());

    // Optional: the failed map stays empty and the keys after it are still read.
    const auto withArray = readRecord<Conversation>(head + R"("featuresPerRole":[],"multichatId":3})");
    EXPECT_FALSE(withArray.featuresPerRole);
    EXPECT_EQ(withArray.multichatId, 3);
}

TEST(ConversationRecord, ScalarParticipantElementLeavesTheListEmptyAndReadingGoesOn)
{
    const auto c = readRecord<Conversation>(R"({"id":"c","state":"ENDED","topology":"DIRECT","participantsLimit":2,
        "participants":[{"state":"ACCEPTED","mediaSettings":{}},7],"joinLink":"j","options":["ASR","ECHO"]})");
    EXPECT_FALSE(c.participants);
    EXPECT_EQ(c.state, ConversationState::ENDED);
    EXPECT_EQ(c.topology, Topology::DIRECT);
    EXPECT_EQ(c.joinLink, "j");
    EXPECT_EQ(c.options, (std::vector{ConversationOption::ASR, ConversationOption::UNKNOWN}));
}

TEST(RoomRecords, RoomWithoutKeysHasEveryMemberEmpty) { EXPECT_EQ(readRecord<Room>("{}"), Room{}); }

TEST(RoomRecords, RoomReadsEveryKey)
{
    const auto room = readRecord<Room>(R"({"id":11,"name":"A","countdownSec":4000000000,"timeoutMs":90000,
        "asrInfo":{"initiatorId":"u","movieId":8},"muteStates":{"AUDIO_SHARING":"MUTE","MOVIE_SHARING":"MUTE"},
        "participantCount":2,"participantIds":["u1","u2"],"addParticipantIds":[],"removeParticipantIds":["u4"],
        "participants":{"countBefore":1,"markerFound":true},"active":false,"pinnedParticipantId":"u1"})");
    Room expected;
    expected.id = 11;
    expected.name = "A";
    expected.countdownSec = 4000000000u;
    expected.timeoutMs = 90000;
    expected.asrInfo = AsrInfo{"u", 8};
    expected.muteStates = MuteStates{{}, {}, {}, ConversationMuteState::MUTE, ConversationMuteState::MUTE};
    expected.participantCount = 2;
    expected.participantIds = std::vector<std::string>{"u1", "u2"};
    expected.addParticipantIds = std::vector<std::string>{};
    expected.removeParticipantIds = std::vector<std::string>{"u4"};
    expected.participants = ParticipantListChunk{{}, 1, {}, true};
    expected.active = false;
    expected.pinnedParticipantId = "u1";
    EXPECT_EQ(room, expected);
}

TEST(RoomRecords, NegativeCountdownIsNotUnsignedAndStaysEmpty)
{
    const auto room = readRecord<Room>(R"({"countdownSec":-1,"name":"B"})");
    EXPECT_FALSE(room.countdownSec);
    EXPECT_EQ(room.name, "B");
}

TEST(RoomRecords, RoomsWithoutRoomIdAndUpdates)
{
    EXPECT_EQ(readRecord<RoomsInfo>(R"({"rooms":[{},{"id":2}]})"), (RoomsInfo{{Room{}, testing::make<Room>([](Room& r) { r.id = 2; })}, {}}));
    EXPECT_EQ(readRecord<RoomsUpdate>(R"({"roomIds":[4,5]})"), (RoomsUpdate{{}, std::vector<std::int64_t>{4, 5}}));
    EXPECT_EQ(readRecord<ParticipantListMarker>(R"({"rank":1,"ts":"2","id":"u"})"), (ParticipantListMarker{1, {}, "u"}));
}

TEST(ExternalIdRecord, TypeTextIsExactAndCaseSensitive)
{
    EXPECT_EQ(readRecord<ExternalId>(R"({"id":"abc","type":"Orbo"})"), (ExternalId{"abc", ExternalIdType::ORBO}));
    EXPECT_EQ(readRecord<ExternalId>(R"({"id":"abc","type":"orbo"})"), (ExternalId{"abc", ExternalIdType::UNKNOWN}));
    EXPECT_EQ(readRecord<ExternalId>(R"({"type":"NUVIO","id":""})"), (ExternalId{"", ExternalIdType::KALDO}));
    EXPECT_EQ(failureText([] { (void)readRecord<ExternalId>(R"({"id":"abc","type":1})"); }), kIsString);
}

TEST(ChatRoomRecords, ChatRoomReadsEntries)
{
    const auto room = readRecord<ChatRoomSummary>(R"({"totalCount":3,"handCount":1,
        "firstParticipants":[{"id":{"addedTs":5,"id":"u7"},"externalId":{"id":"k","type":"NUVIO"}},{"id":{"addedTs":6,"id":"u8"}}]})");
    const ChatRoomSummary expected{3,
                            std::vector{WaitingHallParticipant{{5, "u7"}, ExternalId{"k", ExternalIdType::KALDO}},
                                        WaitingHallParticipant{{6, "u8"}, {}}},
                            1};
    EXPECT_EQ(room, expected);
}

TEST(MediaRecords, NegotiationAndLimitsRead)
{
    EXPECT_EQ(readRecord<TransmittedDataPayload>(R"({"sdp":{"sdp":"v=0","type":"pranswer"},
        "candidates-removed":[{"candidate":"c","sdpMid":"0","sdpMLineIndex":1}]})"),
              (TransmittedDataPayload{SessionDescription{"v=0", "pranswer"}, {}, std::vector{IceCandidate{"c", "0", 1}}}));
    EXPECT_EQ(readRecord<VideoConstraints>(R"({"maxDimension":720,"maxBitrateK":"9","degradationPreference":"x"})"),
              (VideoConstraints{720, {}, {}, "x"}));
    EXPECT_EQ(readRecord<NetworkThresholds>(R"({"goodNet":{"rtt":0.125,"loss":0}})"),
              (NetworkThresholds{{}, SdkNetworkStats{0.125f, 0.0f}}));
    EXPECT_EQ(readRecord<MediaModifiers>(R"({"denoise":true,"denoiseAnn":"yes"})"), (MediaModifiers{true, {}}));
    EXPECT_EQ(readRecord<FeedbackEntry>(R"({"key":"LIKE","totalCount":2,"items":[{"participantId":"u","times":[1,2]}]})"),
              (FeedbackEntry{"LIKE", 2, {FeedbackItem{"u", {1, 2}}}}));
    EXPECT_EQ(readRecord<ParticipantStateEntry>(R"({"id":"u","participantState":{"state":{"b":"2","a":"1"}}})"),
              (ParticipantStateEntry{"u", ParticipantStateRecord{{{"a", "1"}, {"b", "2"}}}}));
}

TEST(OptionalRecords, AbsentOrScalarStaysEmptyButInnerFailuresPassOn)
{
    using Opt = std::optional<AsrInfo>;
    EXPECT_FALSE(readRecord<Opt>("12"));
    EXPECT_FALSE(readRecord<Opt>("null"));
    EXPECT_EQ(failureText([] { (void)readRecord<Opt>("[]"); }), notFound("initiatorId"));
    EXPECT_EQ(failureText([] { (void)readRecord<Opt>(R"({"initiatorId":"u"})"); }), notFound("movieId"));
    EXPECT_EQ(readRecord<Opt>(R"({"initiatorId":"u","movieId":3})"), (AsrInfo{"u", 3}));
}

} // namespace
} // namespace vadiz::signaling
