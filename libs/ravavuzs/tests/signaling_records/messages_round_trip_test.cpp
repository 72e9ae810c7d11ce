// Notifications and responses written back: every fixture reads, writes back
// to exactly its own text (keys in mapping order, compact) and reads again to
// an equal message of the same class; then the edge cases, one line each, of
// what a document reads as and is written back as; and equality.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "read_test_support.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/message_writer.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {
namespace {

using testing::failureText;
using testing::fixtureText;
using testing::readMessage;

// Reads `json` through the registry as T, writes it with T's own writer and
// with the writer by dynamic class, reads the text again and compares.
template <class T>
std::string roundTrip(const std::string& json)
{
    const auto first = readMessage(json);
    const auto* typed = dynamic_cast<const T*>(first.get());
    if (typed == nullptr) throw std::runtime_error(std::string("read as ") + typeid(*first).name());
    const std::string written = meta::toCompactJson(*typed);
    EXPECT_EQ(messageToCompactJson(*first), written);
    const auto second = readMessage(written);
    const auto* again = dynamic_cast<const T*>(second.get());
    if (again == nullptr) throw std::runtime_error("written text reads as another class");
    EXPECT_EQ(meta::toCompactJson(*again), written) << "writing is not stable";
    EXPECT_TRUE(*again == *typed);
    EXPECT_FALSE(*again != *typed);
    return written;
}

struct FixtureCase {
    std::string file;
    std::function<std::string(const std::string&)> roundTrip;
    friend void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }
};

template <class T>
FixtureCase fixture(std::string file)
{
    return {std::move(file), &roundTrip<T>};
}

std::vector<FixtureCase> fixtureCases()
{
    return {
        fixture<AcceptedCall>("notifications/accepted-call.json"),
        fixture<ASRStarted>("notifications/asr-started.json"),
        fixture<ASRStopped>("notifications/asr-stopped.json"),
        fixture<AudioActivity>("notifications/audio-activity.json"),
        fixture<ChatMessage>("notifications/chat-message.json"),
        fixture<ChatRoomUpdated>("notifications/chat-room-updated.json"),
        fixture<ClosedConversation>("notifications/closed-conversation.json"),
        fixture<ConsumerAnswered>("notifications/consumer-answered.json"),
        fixture<CustomData>("notifications/custom-data.json"),
        fixture<DecorativeParticipantIdChanged>("notifications/decorative-participant-id-changed.json"),
        fixture<FeatureSetChanged>("notifications/feature-set-changed.json"),
        fixture<FeaturesPerRoleChanged>("notifications/features-per-role-changed.json"),
        fixture<FeedbackReceived>("notifications/feedback.json"),
        fixture<ForceMediaSettingsChange>("notifications/force-media-settings-change.json"),
        fixture<Hungup>("notifications/hungup.json"),
        fixture<JoinLinkChanged>("notifications/join-link-changed.json"),
        fixture<MediaSettingsChanged>("notifications/media-settings-changed.json"),
        fixture<MovieShareStarted>("notifications/movie-share-started.json"),
        fixture<MovieShareStopped>("notifications/movie-share-stopped.json"),
        fixture<MultipartyChatCreated>("notifications/multiparty-chat-created.json"),
        fixture<MuteParticipant>("notifications/mute-participant.json"),
        fixture<OptionsChanged>("notifications/options-changed.json"),
        fixture<ParticipantAdded>("notifications/participant-added.json"),
        fixture<ParticipantAnimojiChanged>("notifications/participant-animoji-changed.json"),
        fixture<ParticipantJoined>("notifications/participant-joined.json"),
        fixture<ParticipantStateChanged>("notifications/participant-state-changed.json"),
        fixture<ParticipantsStateChanged>("notifications/participants-state-changed.json"),
        fixture<PinParticipant>("notifications/pin-participant.json"),
        fixture<ProducerUpdated>("notifications/producer-updated.json"),
        fixture<PromoteParticipant>("notifications/promote-participant.json"),
        fixture<PromotionApproved>("notifications/promotion-approved.json"),
        fixture<RateCallData>("notifications/rate-call-data.json"),
        fixture<ReallocCon>("notifications/realloc-con.json"),
        fixture<RecordStarted>("notifications/record-started.json"),
        fixture<RecordStopped>("notifications/record-stopped.json"),
        fixture<RegisteredPeer>("notifications/registered-peer.json"),
        fixture<RolesChanged>("notifications/roles-changed.json"),
        fixture<RoomParticipantsUpdated>("notifications/room-participants-updated.json"),
        fixture<RoomUpdated>("notifications/room-updated.json"),
        fixture<RoomsUpdated>("notifications/rooms-updated.json"),
        fixture<SettingsUpdate>("notifications/settings-update.json"),
        fixture<SpeakerChanged>("notifications/speaker-changed.json"),
        fixture<StalledActivity>("notifications/stalled-activity.json"),
        fixture<TopologyChanged>("notifications/topology-changed.json"),
        fixture<TransmittedData>("notifications/transmitted-data.json"),
        fixture<CreateDumpsResponse>("responses/collect-debug-dump.json"),
        fixture<GetHandQueueResponse>("responses/get-hand-queue.json"),
        fixture<GetParticipantListChunkResponse>("responses/get-participant-list-chunk.json"),
        fixture<GetParticipantsResponse>("responses/get-participants.json"),
        fixture<GetRoomsResponse>("responses/get-rooms.json"),
        fixture<GetWaitingHallResponse>("responses/get-waiting-hall.json"),
    };
}

class FixtureRoundTrip : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureRoundTrip, WritesBackItsOwnTextAndReadsBackEqual)
{
    const std::string text = fixtureText(GetParam().file);
    EXPECT_EQ(GetParam().roundTrip(text), meta::compactJsonText(text));
}

INSTANTIATE_TEST_SUITE_P(EveryFixture, FixtureRoundTrip, ::testing::ValuesIn(fixtureCases()),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (auto& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// Replayed messages compare by identity, so these two are checked by text.
TEST(FixtureRoundTrip, ConnectionWritesBackItsTextWithEveryReplayedMessage)
{
    const std::string text = fixtureText("notifications/connection.json");
    const auto message = readMessage(text);
    // The replayed command cannot be read; it is written back as null.
    std::string expected = meta::compactJsonText(text);
    const std::string unreadable = R"({"type":"command","command":"hangup"})";
    ASSERT_NE(expected.find(unreadable), std::string::npos);
    expected.replace(expected.find(unreadable), unreadable.size(), "null");
    EXPECT_EQ(messageToCompactJson(*message), expected);
    const auto& connection = dynamic_cast<const Connection&>(*message);
    EXPECT_TRUE(connection == connection);
    ASSERT_TRUE(connection.recoverMessages && !connection.recoverMessages->empty());

    const auto again = readMessage(messageToCompactJson(*message));
    auto copy = dynamic_cast<const Connection&>(*again);
    EXPECT_FALSE(copy == connection) << "equal content but other objects";
    copy.recoverMessages = connection.recoverMessages;
    EXPECT_TRUE(copy == connection);
}

TEST(FixtureRoundTrip, RecoverWritesAnUnreadableElementAsNull)
{
    const auto message = readMessage(fixtureText("responses/recover.json"));
    EXPECT_EQ(messageToCompactJson(*message),
              R"({"type":"response","sequence":1,"response":"recover","messages":[)"
              R"({"type":"notification","stamp":98,"notification":"speaker-changed","speaker":"u1"},)"
              R"(null,{"type":"response","sequence":12,"response":"hangup"}]})");
}

TEST(FixtureRoundTrip, EveryAcknowledgementWritesItsEnvelope)
{
    meta::JsonTextReader reader(fixtureText("responses/acknowledgements.json"));
    std::vector<std::shared_ptr<Message>> messages;
    meta::readField(reader.archive(), "acknowledgements", messages);
    ASSERT_EQ(messages.size(), 40u);
    for (const auto& message : messages) {
        const auto& response = dynamic_cast<const Response&>(*message);
        SCOPED_TRACE(response.response);
        EXPECT_EQ(messageToCompactJson(*message), R"({"type":"response","stamp":)" + std::to_string(*response.stamp) +
                                                      R"(,"sequence":)" + std::to_string(*response.sequence) +
                                                      R"(,"response":")" + response.response + "\"}");
    }
}

TEST(FixtureRoundTrip, GenericMessagesWriteTheirCategoryEnvelope)
{
    const auto unknown = readMessage(R"({"type":"notification","notification":"brand-new","stamp":4,"x":1})");
    EXPECT_EQ(messageToCompactJson(*unknown), R"({"type":"notification","stamp":4,"notification":"brand-new"})");
    const auto error = readMessage(R"({"type":"error","error":"no-such-error","sequence":3,"message":"m"})");
    EXPECT_EQ(messageToCompactJson(*error), R"({"type":"error","sequence":3,"error":"no-such-error","message":"m"})");
}

TEST(FixtureRoundTrip, ErrorsWriteTheirEnvelopeAndOwnKeys)
{
    const auto obsolete = readMessage(R"({"error":"gen.obsoleteClient","type":"error","explanationHtml":"<b>update</b>"})");
    EXPECT_EQ(messageToCompactJson(*obsolete), R"({"type":"error","error":"gen.obsoleteClient","explanationHtml":"<b>update</b>"})");
    const auto ended = readMessage(R"({"type":"error","error":"conversation-ended","stamp":5})");
    EXPECT_EQ(messageToCompactJson(*ended), R"({"type":"error","stamp":5,"error":"conversation-ended"})");
}

// A notification object without "stamp": the envelope keys, then `ownKeys`.
std::string notification(const std::string& wireName, const std::string& ownKeys)
{
    return R"({"type":"notification","notification":")" + wireName + "\"" + (ownKeys.empty() ? "" : ",") + ownKeys + "}";
}

std::string response(const std::string& wireName, const std::string& ownKeys)
{
    return R"({"type":"response","sequence":9,"response":")" + wireName + "\"" + (ownKeys.empty() ? "" : ",") + ownKeys +
           "}";
}

// A document and its own keys as written back; "" when nothing of its own is.
struct WriteCase {
    std::string name;
    std::string input;
    std::string written;
    friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class WriteBack : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteBack, ReadsAndWritesBack)
{
    const auto& c = GetParam();
    const auto message = readMessage(c.input);
    const std::string written = messageToCompactJson(*message);
    EXPECT_EQ(written, c.written);
    // And the written text is a fixed point.
    EXPECT_EQ(messageToCompactJson(*readMessage(written)), written);
}

const std::string kSender = R"("participantId":42,"participantType":"USER")";
const std::string kConversation = R"("conversation":{"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8})";
const std::string kConnection = R"("peerId":{},"endpoint":"e","isConcurrent":false,)" + kConversation;

INSTANTIATE_TEST_SUITE_P(
    WaitingHallListsAndRooms, WriteBack,
    ::testing::Values(
        WriteCase{"WaitingHallWithoutParticipants", response("get-waiting-hall", R"("hasMore":false,"totalCount":0)"),
                  response("get-waiting-hall", R"("hasMore":false,"totalCount":0)")},
        WriteCase{"WaitingHallScalarParticipantsAreEmpty",
                  response("get-waiting-hall", R"("participants":[5],"hasMore":true,"totalCount":1)"),
                  response("get-waiting-hall", R"("hasMore":true,"totalCount":1)")},
        WriteCase{"HandQueueEmptyListStays", response("get-hand-queue", R"("participants":[])"),
                  response("get-hand-queue", R"("participants":[])")},
        WriteCase{"GetRoomsWithoutRooms", response("get-rooms", ""), response("get-rooms", "")},
        WriteCase{"GetRoomsWithNoRoom", response("get-rooms", R"("rooms":{"rooms":[]})"),
                  response("get-rooms", R"("rooms":{"rooms":[]})")},
        WriteCase{"ChunkOfNothing", response("get-participant-list-chunk", R"("chunk":{})"),
                  response("get-participant-list-chunk", R"("chunk":{})")},
        WriteCase{"ParticipantsEmpty", response("get-participants", R"("participants":[])"),
                  response("get-participants", R"("participants":[])")},
        WriteCase{"DumpWithoutCorrelation", response("collect-debug-dump", R"("correlationId":7)"),
                  response("collect-debug-dump", "")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ConnectionAndPeerData, WriteBack,
    ::testing::Values(
        WriteCase{"SmallestConnection", notification("connection", kConnection),
                  notification("connection", R"("peerId":{},"endpoint":"e","isConcurrent":false,)"
                                             R"("conversation":{"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8})")},
        WriteCase{"ConnectionNullChatRoomIsEmpty", notification("connection", kConnection + R"(,"chatRoom":null)"),
                  notification("connection", kConnection)},
        WriteCase{"ConnectionEmptyReplayStays", notification("connection", kConnection + R"(,"recoverMessages":[])"),
                  notification("connection", kConnection + R"(,"recoverMessages":[])")},
        WriteCase{"ConnectionRoomsWithoutCurrentRoom", notification("connection", kConnection + R"(,"rooms":{"rooms":[]})"),
                  notification("connection", kConnection + R"(,"rooms":{"rooms":[]})")},
        WriteCase{"ConnectionEnumsOutsideTheTables",
                  notification("connection", R"("peerId":{"type":"LOCAL"},"endpoint":"e","isConcurrent":true,)"
                                             R"("conversation":{"id":"c","state":"PAUSED","topology":"MESH","participantsLimit":1,)"
                                             R"("features":["TELEPORT"],"options":["asr"]})"),
                  notification("connection", R"("peerId":{"type":"UNKNOWN"},"endpoint":"e","isConcurrent":true,)"
                                             R"("conversation":{"id":"c","state":"UNKNOWN","topology":"UNKNOWN","participantsLimit":1,)"
                                             R"("features":["UNKNOWN"],"options":["UNKNOWN"]})")},
        WriteCase{"TransmittedNullPeer", notification("transmitted-data", kSender + R"(,"peerId":null,"data":{})"),
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{})")},
        WriteCase{"TransmittedEmptyPeer", notification("transmitted-data", kSender + R"(,"peerId":{},"data":{})"),
                  notification("transmitted-data", kSender + R"(,"peerId":{},"data":{})")},
        WriteCase{"TransmittedEmptyRemovedList",
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidates-removed":[]})"),
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidates-removed":[]})")},
        WriteCase{"TransmittedRemovedListOfScalarsIsEmpty",
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidates-removed":[1]})"),
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{})")},
        WriteCase{"TransmittedRemovedObjectIsEmpty",
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidates-removed":{}})"),
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{})")},
        WriteCase{"DeviceIndex255IsMinusOne",
                  notification("transmitted-data", kSender + R"(,"deviceIdx":255,"peerId":null,"data":{})"),
                  notification("transmitted-data", kSender + R"(,"deviceIdx":-1,"peerId":null,"data":{})")},
        WriteCase{"DeviceIndexTextIsAbsent",
                  notification("transmitted-data", kSender + R"(,"deviceIdx":"1","peerId":null,"data":{})"),
                  notification("transmitted-data", kSender + R"(,"peerId":null,"data":{})")},
        WriteCase{"LowerCaseParticipantTypeIsUnknown",
                  notification("custom-data", R"("participantId":1,"participantType":"user","data":{})"),
                  notification("custom-data", R"("participantId":1,"participantType":"UNKNOWN","data":{})")},
        WriteCase{"CustomDataFigures",
                  notification("custom-data", kSender + R"(,"peerId":{"id":3},"data":{"sdk":{"rtt":0.25,"loss":2}})"),
                  notification("custom-data", kSender + R"(,"peerId":{"id":3},"data":{"sdk":{"rtt":0.25,"loss":2.0}})")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    CallAndModeration, WriteBack,
    ::testing::Values(
        WriteCase{"HungupWithSenderAndReasonOnly", notification("hungup", kSender + R"(,"reason":"BUSY")"),
                  notification("hungup", kSender + R"(,"reason":"BUSY")")},
        WriteCase{"HungupUnknownReason", notification("hungup", kSender + R"(,"reason":"GONE_FISHING")"),
                  notification("hungup", kSender + R"(,"reason":"UNKNOWN")")},
        WriteCase{"AcceptedCallEmptyPeer", notification("accepted-call", kSender + R"(,"peerId":{},"mediaSettings":{})"),
                  notification("accepted-call", kSender + R"(,"peerId":{},"mediaSettings":{})")},
        WriteCase{"MediaSettingsMistypedAreAbsent",
                  notification("media-settings-changed",
                               kSender + R"(,"mediaSettings":{"isAudioEnabled":1,"videoBitrateBps":1.5,"isVideoEnabled":true})"),
                  notification("media-settings-changed", kSender + R"(,"mediaSettings":{"isVideoEnabled":true})")},
        WriteCase{"ParticipantsStateEmpty", notification("participants-state-changed", R"("participants":[])"),
                  notification("participants-state-changed", R"("participants":[])")},
        WriteCase{"ParticipantsStateEntryWithoutState",
                  notification("participants-state-changed", R"("participants":[{"id":"u1"},{"id":"u2","participantState":{"state":{"b":"2","a":"1"}}}])"),
                  notification("participants-state-changed", R"("participants":[{"id":"u1"},{"id":"u2","participantState":{"state":{"a":"1","b":"2"}}}])")},
        WriteCase{"MuteWithoutOwnKeys", notification("mute-participant", ""), notification("mute-participant", "")},
        WriteCase{"MuteUnknownMediaReadsZero", notification("mute-participant", R"("unmuteOptions":["AUDIO","SMELL"])"),
                  notification("mute-participant", R"("unmuteOptions":["AUDIO","UNKNOWN"])")},
        WriteCase{"MuteNumberInMediaListDropsTheList",
                  notification("mute-participant", R"("unmuteOptions":["AUDIO",7],"mediaOptions":["VIDEO"])"),
                  notification("mute-participant", R"("mediaOptions":["VIDEO"])")},
        WriteCase{"MuteEmptyListStays", notification("mute-participant", R"("unmuteOptions":[])"),
                  notification("mute-participant", R"("unmuteOptions":[])")},
        WriteCase{"MuteFlagAsTextIsAbsent", notification("mute-participant", R"("stateUpdated":"true","muteAll":false)"),
                  notification("mute-participant", R"("muteAll":false)")},
        WriteCase{"MuteStatesOfOneMedium",
                  notification("mute-participant", R"("muteStates":{"AUDIO":"MUTE","VIDEO":true,"SCREEN_SHARING":"UNMUTE"})"),
                  notification("mute-participant", R"("muteStates":{"AUDIO":"MUTE","SCREEN_SHARING":"UNKNOWN"})")},
        WriteCase{"RolesKeepTheirOrder", notification("roles-changed", R"("adminId":"a","participantId":"p","roles":["ADMIN","CREATOR"])"),
                  notification("roles-changed", R"("adminId":"a","participantId":"p","roles":["ADMIN","CREATOR"])")},
        WriteCase{"FeedbackEmpty", notification("feedback", R"("feedback":[])"), notification("feedback", R"("feedback":[])")},
        WriteCase{"FeedbackEntryWithEmptyLists",
                  notification("feedback", R"("feedback":[{"key":"k","totalCount":0,"items":[{"participantId":"p","times":[]}]}],"roomId":3)"),
                  notification("feedback", R"("feedback":[{"key":"k","totalCount":0,"items":[{"participantId":"p","times":[]}]}],"roomId":3)")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    TopologyFeaturesAndSettings, WriteBack,
    ::testing::Values(
        WriteCase{"LowerCaseTopologyIsUnknown", notification("topology-changed", R"("topology":"server")"),
                  notification("topology-changed", R"("topology":"UNKNOWN")")},
        WriteCase{"OfferToWithAFractionIsAbsent", notification("topology-changed", R"("topology":"SERVER","offerTo":[1,2.5])"),
                  notification("topology-changed", R"("topology":"SERVER")")},
        WriteCase{"OfferToEmptyStays",
                  notification("topology-changed", R"("topology":"DIRECT","offerTo":[],"offerToTypes":["USER","ROBOT"])"),
                  notification("topology-changed", R"("topology":"DIRECT","offerTo":[],"offerToTypes":["USER","UNKNOWN"])")},
        WriteCase{"ReallocUnknownTargetIsPresent", notification("realloc-con", R"("target":"BOTH")"),
                  notification("realloc-con", R"("target":"UNKNOWN")")},
        WriteCase{"ReallocNumericTargetIsAbsent", notification("realloc-con", R"("target":2)"), notification("realloc-con", "")},
        WriteCase{"SettingsBadNetOnly", notification("settings-update", R"("settings":{"badNet":{"rtt":300,"loss":5}})"),
                  notification("settings-update", R"("settings":{"badNet":{"rtt":300.0,"loss":5.0}})")},
        WriteCase{"SettingsArrayIsAnEmptyRecord", notification("settings-update", R"("camera":[],"settings":[])"),
                  notification("settings-update", R"("camera":{},"settings":{})")},
        WriteCase{"ConstraintsInKeyOrder",
                  notification("settings-update", R"("screenSharing":{"degradationPreference":"balanced","maxDimension":1280,"maxBitrateK":3000000000})"),
                  notification("settings-update", R"("screenSharing":{"maxDimension":1280,"degradationPreference":"balanced"})")},
        WriteCase{"FeaturesPerRoleByFeatureOrder",
                  notification("features-per-role-changed", R"("featuresPerRole":{"ASR":[],"RECORD":["ADMIN"]})"),
                  notification("features-per-role-changed", R"("featuresPerRole":{"RECORD":["ADMIN"],"ASR":[]})")},
        WriteCase{"FeaturesPerRoleEmptyObjectStays", notification("features-per-role-changed", R"("featuresPerRole":{})"),
                  notification("features-per-role-changed", R"("featuresPerRole":{})")},
        WriteCase{"FeaturesPerRoleArrayIsAbsent", notification("features-per-role-changed", R"("featuresPerRole":[])"),
                  notification("features-per-role-changed", "")},
        WriteCase{"FeaturesPerRoleTextRoleIsAbsent", notification("features-per-role-changed", R"("featuresPerRole":{"RECORD":"ADMIN"})"),
                  notification("features-per-role-changed", "")},
        WriteCase{"FeaturesPerRoleFirstOfTwoUnknownsWins",
                  notification("features-per-role-changed", R"("featuresPerRole":{"X":["ADMIN"],"Y":["CREATOR"]})"),
                  notification("features-per-role-changed", R"("featuresPerRole":{"UNKNOWN":["ADMIN"]})")},
        WriteCase{"OptionsKeepRepeats", notification("options-changed", R"("options":["WAITING_HALL","WAITING_HALL"])"),
                  notification("options-changed", R"("options":["WAITING_HALL","WAITING_HALL"])")},
        WriteCase{"PromoteWithoutOwnKeys", notification("promote-participant", R"("demote":"yes")"),
                  notification("promote-participant", "")},
        WriteCase{"PromoteModifiersMistypedAreAbsent",
                  notification("promote-participant", R"("demote":false,"mediaModifiers":{"denoise":true,"denoiseAnn":1})"),
                  notification("promote-participant", R"("demote":false,"mediaModifiers":{"denoise":true})")},
        WriteCase{"ForcedSettingsReason", notification("force-media-settings-change", R"("mediaSettings":{},"reason":"ADMIN")"),
                  notification("force-media-settings-change", R"("mediaSettings":{},"reason":"UNKNOWN")")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ActivityChatMoviesAndRecords, WriteBack,
    ::testing::Values(
        WriteCase{"StalledEmptyListStays", notification("stalled-activity", R"("stalledParticipants":[])"),
                  notification("stalled-activity", R"("stalledParticipants":[])")},
        WriteCase{"StalledNumberDropsTheList", notification("stalled-activity", R"("stalledParticipants":["u1",2])"),
                  notification("stalled-activity", "")},
        WriteCase{"ChatNull", notification("chat-message", kSender + R"(,"direct":false,"message":null)"),
                  notification("chat-message", kSender + R"(,"direct":false,"message":null)")},
        WriteCase{"ChatInteger", notification("chat-message", kSender + R"(,"direct":true,"message":7)"),
                  notification("chat-message", kSender + R"(,"direct":true,"message":7)")},
        WriteCase{"ChatDouble", notification("chat-message", kSender + R"(,"direct":true,"message":2.5)"),
                  notification("chat-message", kSender + R"(,"direct":true,"message":2.5)")},
        WriteCase{"ChatText", notification("chat-message", kSender + R"(,"direct":true,"message":"hi \"you\"")"),
                  notification("chat-message", kSender + R"(,"direct":true,"message":"hi \"you\"")")},
        WriteCase{"ChatObjectMembersByName",
                  notification("chat-message", kSender + R"(,"direct":true,"message":{"z":[1,{}],"a":{"b":null}})"),
                  notification("chat-message", kSender + R"(,"direct":true,"message":{"a":{"b":null},"z":[1,{}]})")},
        WriteCase{"ChatArray", notification("chat-message", kSender + R"(,"direct":true,"message":[])"),
                  notification("chat-message", kSender + R"(,"direct":true,"message":[])")},
        WriteCase{"ChatRoomUnknownEvent", notification("chat-room-updated", R"("eventType":"WAVE","totalCount":2)"),
                  notification("chat-room-updated", R"("eventType":"UNKNOWN","totalCount":2)")},
        WriteCase{"ChatRoomScalarEntryDropsTheList",
                  notification("chat-room-updated", R"("eventType":"HAND_UP","totalCount":2,"firstParticipants":["u1"])"),
                  notification("chat-room-updated", R"("eventType":"HAND_UP","totalCount":2)")},
        WriteCase{"ChatRoomEntryExternalIdNullIsAbsent",
                  notification("chat-room-updated",
                               R"("eventType":"ATTENDEE","totalCount":1,"firstParticipants":[{"id":{"addedTs":5,"id":"u1"},"externalId":null}])"),
                  notification("chat-room-updated",
                               R"("eventType":"ATTENDEE","totalCount":1,"firstParticipants":[{"id":{"addedTs":5,"id":"u1"}}])")},
        WriteCase{"DecorativeExternalIdTexts",
                  notification("decorative-participant-id-changed",
                               R"("participantId":"p","decorativeParticipantId":"d","decorativeExternalParticipantId":{"id":"42","type":"unknown"})"),
                  notification("decorative-participant-id-changed",
                               R"("participantId":"p","decorativeParticipantId":"d","decorativeExternalParticipantId":{"id":"42","type":"UNKNOWN"})")},
        WriteCase{"DecorativeExternalIdScalarIsAbsent",
                  notification("decorative-participant-id-changed",
                               R"("participantId":"p","decorativeParticipantId":"d","decorativeExternalParticipantId":"x")"),
                  notification("decorative-participant-id-changed", R"("participantId":"p","decorativeParticipantId":"d")")},
        WriteCase{"MovieStoppedSource", notification("movie-share-stopped", R"("movieId":1,"initiatorId":"u","source":"movie")"),
                  notification("movie-share-stopped", R"("movieId":1,"initiatorId":"u","source":"UNKNOWN")")},
        WriteCase{"MovieStartedFourKeys",
                  notification("movie-share-started",
                               R"("movieShareInfo":{"source":"STREAM","title":"t","initiatorId":"u","movieId":5,"duration":3000000000,"thumbnails":{}})"),
                  notification("movie-share-started", R"("movieShareInfo":{"movieId":5,"initiatorId":"u","title":"t","source":"STREAM"})")},
        WriteCase{"RecordStartedRoleMapByName",
                  notification("record-started",
                               R"("recordInfo":{"recordMovieId":1,"recordType":"LIVE","initiator":"i","roleMap":{"b":"PAWN","a":"KING","c":"BISHOP"},"recordStartTime":2},"roomId":4)"),
                  notification("record-started",
                               R"("recordInfo":{"recordMovieId":1,"recordType":"UNKNOWN","initiator":"i","roleMap":{"a":"KING","b":"PAWN","c":"UNKNOWN"},"recordStartTime":2},"roomId":4)")},
        WriteCase{"AsrStoppedWithoutOwnKeys", notification("asr-stopped", ""), notification("asr-stopped", "")}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    SessionRooms, WriteBack,
    ::testing::Values(
        WriteCase{"UpdatesByKindOrder",
                  notification("rooms-updated", R"("updates":{"TIMEOUT":{},"REMOVE":{},"UPDATE":{"roomIds":[5]}})"),
                  notification("rooms-updated", R"("updates":{"UPDATE":{"roomIds":[5]},"REMOVE":{},"TIMEOUT":{}})")},
        WriteCase{"UpdatesFirstOfTwoUnknownKindsWins",
                  notification("rooms-updated", R"("updates":{"MERGE":{"roomIds":[1]},"SPLIT":{"roomIds":[2]}})"),
                  notification("rooms-updated", R"("updates":{"UNKNOWN":{"roomIds":[1]}})")},
        WriteCase{"UpdatesEmpty", notification("rooms-updated", R"("updates":{})"), notification("rooms-updated", R"("updates":{})")},
        WriteCase{"UpdateWithArrayIsAnEmptyUpdate", notification("rooms-updated", R"("updates":{"ACTIVATE":[]})"),
                  notification("rooms-updated", R"("updates":{"ACTIVATE":{}})")},
        WriteCase{"EventsKeepOrderAndRepeats",
                  notification("room-updated", R"("events":["ACTIVATE","OPEN","TIMEOUT","ACTIVATE"],"roomId":3)"),
                  notification("room-updated", R"("events":["ACTIVATE","UNKNOWN","TIMEOUT","ACTIVATE"],"roomId":3)")},
        WriteCase{"RoomUpdatedWithRoom",
                  notification("room-updated", R"("events":[],"room":{"active":true,"name":"B","id":7},"roomId":7,"deactivate":false)"),
                  notification("room-updated", R"("events":[],"room":{"id":7,"name":"B","active":true},"roomId":7,"deactivate":false)")},
        WriteCase{"RoomParticipantsWithoutOwnKeys", notification("room-participants-updated", ""),
                  notification("room-participants-updated", "")},
        WriteCase{"MarkersByListTypeOrder",
                  notification("room-participants-updated",
                               R"("removedParticipantMarkers":[{"ADMIN":{},"GRID":{"rank":3}},{}])"),
                  notification("room-participants-updated",
                               R"("removedParticipantMarkers":[{"GRID":{"rank":3},"ADMIN":{}},{}])")},
        WriteCase{"MarkersWithAnArrayElementAreAbsent",
                  notification("room-participants-updated", R"("roomId":1,"removedParticipantMarkers":[{},[]])"),
                  notification("room-participants-updated", R"("roomId":1)")},
        WriteCase{"MarkersAsTextAreAbsent", notification("room-participants-updated", R"("removedParticipantMarkers":"x")"),
                  notification("room-participants-updated", "")},
        WriteCase{"MarkerAsScalarDropsTheList",
                  notification("room-participants-updated", R"("removedParticipantMarkers":[{"SIDE":1}])"),
                  notification("room-participants-updated", "")},
        WriteCase{"AddedIdsWithANumberAreAbsent",
                  notification("room-participants-updated", R"("addedParticipantIds":["u1",2],"participantCount":5000000000)"),
                  notification("room-participants-updated", R"("participantCount":5000000000)")}),
    [](const auto& info) { return info.param.name; });

// Documents that must fail, with the exact text.
struct FailureCase {
    std::string name;
    std::string json;
    std::string text;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ReadFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ReadFailures, FailWithStructCerealizationError)
{
    EXPECT_EQ(failureText([&] { (void)readMessage(GetParam().json); }), GetParam().text);
}

std::string notFound(const std::string& key) { return "JSON Parsing failed - provided NVP (" + key + ") not found"; }

const std::string kNoVariant = "JSON Parsing failed - no valid variant";
const std::string kNotBool = "rapidjson internal assertion failure: IsBool()";
const std::string kNotInt = "rapidjson internal assertion failure: data_.f.flags & kIntFlag";
const std::string kNotInt64 = "rapidjson internal assertion failure: data_.f.flags & kInt64Flag";
const std::string kNotString = "rapidjson internal assertion failure: IsString()";
const std::string kNotObject = "rapidjson internal assertion failure: IsObject()";
const std::string kNotArray = "rapidjson internal assertion failure: IsArray()";

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, ReadFailures,
    ::testing::Values(
        FailureCase{"WaitingHallTotalBeyondInt32", response("get-waiting-hall", R"("hasMore":false,"totalCount":4294967296)"),
                    kNotInt},
        FailureCase{"WaitingHallEntryWithoutId", response("get-waiting-hall", R"("participants":[{}],"hasMore":false,"totalCount":1)"),
                    notFound("id")},
        FailureCase{"WaitingHallEntryIdAsText",
                    response("get-waiting-hall", R"("participants":[{"id":"u1"}],"hasMore":false,"totalCount":1)"), kNotObject},
        FailureCase{"WaitingHallEntryEmptyExternalId",
                    response("get-waiting-hall", R"("participants":[{"id":{"addedTs":1,"id":"u"},"externalId":{}}],"hasMore":false,"totalCount":1)"),
                    notFound("id")},
        FailureCase{"ExternalIdTypeAsNumber",
                    response("get-hand-queue", R"("participants":[{"id":{"addedTs":1,"id":"u"},"externalId":{"id":"x","type":3}}])"),
                    kNotString},
        FailureCase{"ChunkMissing", response("get-participant-list-chunk", ""), notFound("chunk")},
        FailureCase{"ConnectionPeerIdAsNull", notification("connection", R"("peerId":null,"endpoint":"e","isConcurrent":false,)" + kConversation),
                    kNotObject},
        FailureCase{"ConnectionConcurrentAsText",
                    notification("connection", R"("peerId":{},"endpoint":"e","isConcurrent":"true",)" + kConversation), kNotBool},
        FailureCase{"ConnectionEmptyChatRoom", notification("connection", kConnection + R"(,"chatRoom":{})"), notFound("totalCount")},
        FailureCase{"TransmittedPeerText", notification("transmitted-data", kSender + R"(,"peerId":"p","data":{})"), kNoVariant},
        FailureCase{"TransmittedPeerFlag", notification("transmitted-data", kSender + R"(,"peerId":true,"data":{})"), kNoVariant},
        FailureCase{"TransmittedEmptyRemovedElement",
                    notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidates-removed":[{}]})"),
                    notFound("candidate")},
        FailureCase{"TransmittedCandidateWithoutLineIndex",
                    notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"candidate":{"candidate":"c","sdpMid":"0"}})"),
                    notFound("sdpMLineIndex")},
        FailureCase{"TransmittedCandidateFractionalLineIndex",
                    notification("transmitted-data",
                                 kSender + R"(,"peerId":null,"data":{"candidate":{"candidate":"c","sdpMid":"0","sdpMLineIndex":1.5}})"),
                    kNotInt},
        FailureCase{"TransmittedDescriptionWithNullType",
                    notification("transmitted-data", kSender + R"(,"peerId":null,"data":{"sdp":{"sdp":"v=0","type":null}})"),
                    kNotString},
        FailureCase{"CustomDataWithoutData", notification("custom-data", kSender), notFound("data")},
        FailureCase{"AcceptedCallNullPeer", notification("accepted-call", kSender + R"(,"peerId":null,"mediaSettings":{})"),
                    kNotObject},
        FailureCase{"ParticipantsStateWithoutList", notification("participants-state-changed", ""), notFound("participants")},
        FailureCase{"ParticipantsStateEntryEmptyState",
                    notification("participants-state-changed", R"("participants":[{"id":"u","participantState":{}}])"),
                    notFound("state")},
        FailureCase{"ParticipantStateChangedStateArray",
                    notification("participant-state-changed", kSender + R"(,"peerId":{},"participantState":{"state":[]})"),
                    "JSON Parsing error - not a map"},
        FailureCase{"ParticipantAddedCallerAsDigits",
                    notification("participant-added", R"("callerId":"12","participant":{"state":"CALLED","mediaSettings":{}})"),
                    kNotInt64},
        FailureCase{"PinUnpinAsNumber", notification("pin-participant", R"("participantId":"u","unpin":1)"), kNotBool},
        FailureCase{"FeedbackEntryWithoutItems", notification("feedback", R"("feedback":[{"key":"k","totalCount":1}])"),
                    notFound("items")},
        FailureCase{"FeedbackFractionalTime",
                    notification("feedback", R"("feedback":[{"key":"k","totalCount":1,"items":[{"participantId":"p","times":[1.5]}]}])"),
                    kNotInt64},
        FailureCase{"TopologyMissing", notification("topology-changed", R"("offerTo":[1])"), notFound("topology")},
        FailureCase{"SettingsBadNetWithoutLoss", notification("settings-update", R"("settings":{"badNet":{"rtt":300}})"),
                    notFound("loss")},
        FailureCase{"SettingsGoodNetAsArray", notification("settings-update", R"("settings":{"goodNet":[]})"), notFound("rtt")},
        FailureCase{"SpeakerAsNumber", notification("speaker-changed", R"("speaker":5)"), kNotString},
        FailureCase{"ChatDirectAsNumber", notification("chat-message", kSender + R"(,"direct":1,"message":"m")"), kNotBool},
        FailureCase{"ChatRoomFractionalTotal", notification("chat-room-updated", R"("eventType":"HAND_UP","totalCount":2.5)"),
                    kNotInt},
        FailureCase{"ChatRoomEntryAsArray",
                    notification("chat-room-updated", R"("eventType":"HAND_UP","totalCount":2,"firstParticipants":[[]])"),
                    notFound("id")},
        FailureCase{"DecorativeExternalIdAsArray",
                    notification("decorative-participant-id-changed",
                                 R"("participantId":"p","decorativeParticipantId":"d","decorativeExternalParticipantId":[])"),
                    notFound("id")},
        FailureCase{"MovieShareInfoAsText", notification("movie-share-started", R"("movieShareInfo":"m")"), kNotObject},
        FailureCase{"MovieThumbnailWithoutHeight",
                    notification("movie-share-started",
                                 R"("movieShareInfo":{"movieId":5,"initiatorId":"u","title":"t","source":"STREAM","thumbnails":[{"url":"u","width":1}]})"),
                    notFound("height")},
        FailureCase{"MovieIdAsText",
                    notification("movie-share-started", R"("movieShareInfo":{"movieId":"5","initiatorId":"u","title":"t","source":"STREAM"})"),
                    kNotInt64},
        FailureCase{"RecordRoleMapAsArray",
                    notification("record-started",
                                 R"("recordInfo":{"recordMovieId":1,"recordType":"RECORD","initiator":"i","roleMap":[],"recordStartTime":2})"),
                    "JSON Parsing error - not a map"},
        FailureCase{"RecordTypeAsNumber",
                    notification("record-started",
                                 R"("recordInfo":{"recordMovieId":1,"recordType":2,"initiator":"i","roleMap":{},"recordStartTime":2})"),
                    kNotString},
        FailureCase{"RecordRoleAsNumber",
                    notification("record-started",
                                 R"("recordInfo":{"recordMovieId":1,"recordType":"RECORD","initiator":"i","roleMap":{"a":1},"recordStartTime":2})"),
                    kNotString},
        FailureCase{"AsrInfoWithoutMovie", notification("asr-started", R"("asrInfo":{"initiatorId":"u"})"), notFound("movieId")},
        FailureCase{"UpdatesAsText", notification("rooms-updated", R"("updates":"x")"), kNotObject},
        FailureCase{"UpdateValueAsNumber", notification("rooms-updated", R"("updates":{"UPDATE":1})"), kNotObject},
        FailureCase{"EventsWithANumber", notification("room-updated", R"("events":["UPDATE",1],"roomId":1)"), kNotString},
        FailureCase{"EventsAsObject", notification("room-updated", R"("events":{},"roomId":1)"), kNotArray},
        FailureCase{"AddedParticipantWithoutState",
                    notification("room-participants-updated", R"("addedParticipants":[{"mediaSettings":{}}])"), notFound("state")}),
    [](const auto& info) { return info.param.name; });

TEST(MessageEquality, EveryEnvelopeAndOwnFieldCounts)
{
    const auto base = readMessage(notification("hungup", kSender + R"(,"peerId":{"id":1},"reason":"BUSY")"));
    const auto& hungup = dynamic_cast<const Hungup&>(*base);
    EXPECT_TRUE(hungup == hungup);
    const std::vector<std::function<void(Hungup&)>> edits{
        [](Hungup& m) { m.type = "response"; },
        [](Hungup& m) { m.stamp = 1; },
        [](Hungup& m) { m.notification = "hangup"; },
        [](Hungup& m) { m.participantId = 43; },
        [](Hungup& m) { m.participantType = ParticipantType::GROUP; },
        [](Hungup& m) { m.deviceIdx = 0; },
        [](Hungup& m) { m.peerId.reset(); },
        [](Hungup& m) { m.peerId->type = PeerType::REMOTE; },
        [](Hungup& m) { m.reason = HangupReason::UNKNOWN; },
        [](Hungup& m) { m.explanationHtml = ""; },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        Hungup changed = hungup;
        edits[i](changed);
        EXPECT_FALSE(changed == hungup) << i;
        EXPECT_TRUE(changed != hungup) << i;
    }
}

TEST(MessageEquality, ResponsesCompareSequenceAndOwnFields)
{
    GetWaitingHallResponse a;
    a.type = "response";
    a.response = "get-waiting-hall";
    GetWaitingHallResponse b = a;
    EXPECT_EQ(a, b);
    b.sequence = 1;
    EXPECT_NE(a, b);
    b = a;
    b.participants.emplace();
    EXPECT_NE(a, b) << "an empty list is not an absent one";

    AcceptCallResponse ack1;
    AcceptCallResponse ack2;
    EXPECT_EQ(ack1, ack2);
    ack2.sequence = 4;
    EXPECT_NE(ack1, ack2);
}

TEST(MessageEquality, NetworkFiguresCompareWithinAThousandth)
{
    auto settings = [](float rtt) {
        SettingsUpdate m;
        m.settings = NetworkThresholds{NetworkFigures{rtt, 1.0f}, std::nullopt};
        return m;
    };
    EXPECT_EQ(settings(0.5f), settings(0.5005f));
    EXPECT_NE(settings(0.5f), settings(0.502f));
    EXPECT_EQ(settings(10.0f), settings(10.0009f));
    EXPECT_NE(settings(10.0f), settings(10.002f));
}

// The nullable peer's writer must not be found for a plain peer record (which
// converts to it): the record would be written through the variant's writer,
// differently from one source file to the next.
template <class T>
concept FindsValueWriter = requires(meta::JsonOutputArchive& ar, const T& value) { writeJsonValue(ar, value); };
static_assert(FindsValueWriter<NullablePeerId>);
static_assert(!FindsValueWriter<PeerId>);

TEST(MessageEquality, NullAndEmptyPeerDiffer)
{
    TransmittedData a;
    TransmittedData b;
    EXPECT_EQ(a, b) << "a new message holds the null peer";
    b.peerId = PeerId{};
    EXPECT_NE(a, b);
}

TEST(MessageWriting, EnumerationsOutsideTheTablesWriteUnknown)
{
    MovieShareStopped m;
    m.type = "notification";
    m.notification = "movie-share-stopped";
    m.source = static_cast<MovieSource>(9);
    m.roomId = 2;
    EXPECT_EQ(meta::toCompactJson(m),
              R"({"type":"notification","notification":"movie-share-stopped","movieId":0,"initiatorId":"","source":"UNKNOWN","roomId":2})");

    RoomsUpdated rooms;
    rooms.updates[static_cast<RoomEventType>(200)] = RoomsUpdate{};
    rooms.updates[RoomEventType::REMOVE] = RoomsUpdate{std::nullopt, std::vector<std::int64_t>{}};
    EXPECT_EQ(meta::toCompactJson(rooms), R"({"type":"","notification":"","updates":{"REMOVE":{"roomIds":[]},"UNKNOWN":{}}})");
}

} // namespace
} // namespace vadiz::signaling
