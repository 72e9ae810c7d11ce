// Every notification read through the registry from a fixture that carries all
// of its own keys, then the edge cases and failures of single notifications.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "read_test_support.h"
#include "typed_check.h"
#include "vadiz/signaling/notifications.h"

namespace vadiz::signaling {
namespace {

using testing::failureText;
using testing::fixtureText;
using testing::MessageCheck;
using testing::readMessage;
using testing::typed;

struct NotificationCase {
    std::string wireName;
    MessageCheck check;
    friend void PrintTo(const NotificationCase& c, std::ostream* os) { *os << c.wireName; }
};

Participant secondParticipant()
{
    Participant p;
    p.id = 5;
    p.idType = ParticipantType::GROUP;
    p.state = ParticipantCallState::CALLED;
    return p;
}

ConversationRecordInfo recordInfo()
{
    return {555, RecordType::RECORD, "u42", {{"u42", ConferenceRecordRole::KING}, {"u5", ConferenceRecordRole::PAWN}},
            1700000000000, "rx", "ro", "Weekly"};
}

WaitingHallParticipant chatParticipant() { return {{1700000000001, "u7"}, ExternalId{"k-7", ExternalIdType::KALDO}}; }

std::vector<NotificationCase> notificationCases()
{
    return {
        {"connection", typed<Connection>([](const Connection& m) {
             EXPECT_EQ(m.peerId, (PeerId{1, PeerType::REMOTE}));
             EXPECT_EQ(m.endpoint, "wss://edge-1");
             EXPECT_TRUE(m.isConcurrent);
             const auto& c = m.conversation;
             EXPECT_EQ(c.id, "conv-1");
             EXPECT_EQ(c.state, ConversationState::ACTIVE);
             EXPECT_EQ(c.topology, Topology::SERVER);
             ASSERT_TRUE(c.participants);
             ASSERT_EQ(c.participants->size(), 2u);
             EXPECT_EQ((*c.participants)[0].id, 42);
             EXPECT_EQ((*c.participants)[0].roles, (std::vector{ParticipantRole::CREATOR, ParticipantRole::ADMIN}));
             EXPECT_EQ((*c.participants)[1], secondParticipant());
             EXPECT_EQ(c.participantsLimit, 100);
             EXPECT_EQ(c.features, (std::vector{Feature::ADD_PARTICIPANT, Feature::RECORD}));
             EXPECT_EQ(c.featuresPerRole,
                       (std::map<Feature, std::vector<ParticipantRole>>{
                           {Feature::RECORD, {ParticipantRole::CREATOR, ParticipantRole::ADMIN}},
                           {Feature::ASR, {ParticipantRole::ADMIN}}}));
             EXPECT_EQ(c.multichatId, 1234);
             EXPECT_EQ(c.quilloMultichatId, 5678);
             EXPECT_EQ(c.recordInfo, recordInfo());
             EXPECT_EQ(c.joinLink, "https://join/abc");
             EXPECT_EQ(c.pinnedParticipantId, "u42");
             EXPECT_EQ(c.muteStates, (MuteStates{{}, {}, ConversationMuteState::MUTE, {}, {}}));
             EXPECT_EQ(c.options, (std::vector{ConversationOption::WAITING_HALL, ConversationOption::ASR}));
             EXPECT_EQ(c.asrInfo, (AsrInfo{"u42", 808}));
             EXPECT_EQ(m.chatRoom, (ChatRoomSummary{3, std::vector{chatParticipant()}, 1}));
             ASSERT_TRUE(m.rooms);
             EXPECT_EQ(m.rooms->roomId, 11);
             ASSERT_EQ(m.rooms->rooms.size(), 1u);
             EXPECT_EQ(m.rooms->rooms[0].participants->participants, std::vector{secondParticipant()});
             ASSERT_TRUE(m.recoverMessages);
             ASSERT_EQ(m.recoverMessages->size(), 2u);
             const auto* replayed = dynamic_cast<const SpeakerChanged*>((*m.recoverMessages)[0].get());
             ASSERT_NE(replayed, nullptr);
             EXPECT_EQ(replayed->speaker, "u5");
             EXPECT_EQ(replayed->stamp, 99);
             EXPECT_EQ((*m.recoverMessages)[1], nullptr); // "type" "command" is no incoming message
         })},
        {"registered-peer", typed<RegisteredPeer>()},
        {"accepted-call", typed<AcceptedCall>([](const AcceptedCall& m) {
             EXPECT_EQ(m.participantId, 42);
             EXPECT_EQ(m.participantType, ParticipantType::USER);
             EXPECT_EQ(m.deviceIdx, 2);
             EXPECT_EQ(m.peerId, (PeerId{3, {}}));
             EXPECT_EQ(m.mediaSettings.isVideoEnabled, true);
             EXPECT_EQ(m.capabilities, "caps");
         })},
        {"hungup", typed<Hungup>([](const Hungup& m) {
             EXPECT_EQ(m.participantId, 42);
             EXPECT_EQ(m.deviceIdx, 1);
             EXPECT_EQ(m.peerId, (PeerId{3, {}}));
             EXPECT_EQ(m.reason, HangupReason::BUSY);
             EXPECT_EQ(static_cast<int>(m.reason), 6);
             EXPECT_EQ(m.explanationHtml, "<b>busy</b>");
         })},
        {"closed-conversation", typed<ClosedConversation>([](const ClosedConversation& m) {
             EXPECT_EQ(m.reason, HangupReason::KILLED);
         })},
        {"transmitted-data", typed<TransmittedData>([](const TransmittedData& m) {
             EXPECT_EQ(m.participantType, ParticipantType::USER);
             EXPECT_EQ(m.peerId, NullablePeerId(PeerId{3, PeerType::WEB_SOCKET}));
             EXPECT_EQ(m.data.sdp, (SessionDescription{"v=0", "offer"}));
             EXPECT_EQ(m.data.candidate, (IceCandidate{"candidate:1", "0", 0}));
             EXPECT_EQ(m.data.candidatesRemoved, std::vector{(IceCandidate{"candidate:2", "1", 1})});
         })},
        {"custom-data", typed<CustomData>([](const CustomData& m) {
             EXPECT_EQ(m.participantType, ParticipantType::GROUP);
             EXPECT_EQ(m.deviceIdx, 4);
             EXPECT_EQ(m.peerId, (PeerId{8, {}}));
             EXPECT_EQ(m.data.sdk, (SdkNetworkStats{0.25f, 0.5f}));
         })},
        {"topology-changed", typed<TopologyChanged>([](const TopologyChanged& m) {
             EXPECT_EQ(m.topology, Topology::DIRECT);
             EXPECT_EQ(m.offerTo, (std::vector<std::int64_t>{42, 43}));
             EXPECT_EQ(m.offerToTypes, (std::vector{ParticipantType::USER, ParticipantType::USER}));
         })},
        {"producer-updated",
         typed<ProducerUpdated>([](const ProducerUpdated& m) { EXPECT_EQ(m.description, "v=0 producer"); })},
        {"consumer-answered",
         typed<ConsumerAnswered>([](const ConsumerAnswered& m) { EXPECT_EQ(m.description, "v=0 consumer"); })},
        {"realloc-con", typed<ReallocCon>([](const ReallocCon& m) { EXPECT_EQ(m.target, ReallocTarget::CONSUMER); })},
        {"settings-update", typed<SettingsUpdate>([](const SettingsUpdate& m) {
             EXPECT_EQ(m.camera, (VideoConstraints{1280, 1500, 30, "BALANCED"}));
             EXPECT_EQ(m.screenSharing, (VideoConstraints{1920, {}, {}, {}}));
             EXPECT_EQ(m.fastScreenSharing, (VideoConstraints{{}, {}, 15, {}}));
             EXPECT_EQ(m.settings, (NetworkThresholds{SdkNetworkStats{0.5f, 0.25f}, SdkNetworkStats{0.125f, 0.0f}}));
         })},
        {"participant-added", typed<ParticipantAdded>([](const ParticipantAdded& m) {
             EXPECT_EQ(m.callerId, 42);
             EXPECT_EQ(m.participant, secondParticipant());
         })},
        {"participant-joined", typed<ParticipantJoined>([](const ParticipantJoined& m) {
             EXPECT_EQ(m.participant.externalId, (ExternalId{"ext-42", ExternalIdType::ORBO}));
             EXPECT_EQ(m.participant.movieShareInfos->at(0).thumbnails->at(0).width, 320);
             EXPECT_EQ(m.mediaSettings.isAudioEnabled, true);
         })},
        {"media-settings-changed", typed<MediaSettingsChanged>([](const MediaSettingsChanged& m) {
             EXPECT_EQ(m.deviceIdx, 3);
             EXPECT_EQ(m.mediaSettings.isScreenSharingEnabled, true);
             EXPECT_EQ(m.mediaSettings.videoBitrateBps, 900000);
         })},
        {"participant-state-changed", typed<ParticipantStateChanged>([](const ParticipantStateChanged& m) {
             EXPECT_EQ(m.participantId, 42);
             EXPECT_EQ(m.peerId, (PeerId{3, {}}));
             EXPECT_EQ(m.participantState, (ParticipantStateRecord{{{"hand", "1"}}}));
         })},
        {"participants-state-changed", typed<ParticipantsStateChanged>([](const ParticipantsStateChanged& m) {
             EXPECT_EQ(m.participants,
                       (std::vector{ParticipantStateEntry{"u1", ParticipantStateRecord{{{"hand", "0"}}}},
                                    ParticipantStateEntry{"u2", {}}}));
         })},
        {"roles-changed", typed<RolesChanged>([](const RolesChanged& m) {
             EXPECT_EQ(m.adminId, "u1");
             EXPECT_EQ(m.participantId, "u2");
             EXPECT_EQ(m.roles, std::vector{ParticipantRole::ADMIN});
         })},
        {"mute-participant", typed<MuteParticipant>([](const MuteParticipant& m) {
             EXPECT_EQ(m.adminId, "u1");
             EXPECT_EQ(m.participantId, "u2");
             EXPECT_EQ(m.muteStates, (MuteStates{ConversationMuteState::MUTE, ConversationMuteState::MUTE_PERMANENT, {}, {}, {}}));
             EXPECT_EQ(m.unmuteOptions, std::vector{MediaType::AUDIO});
             EXPECT_EQ(m.mediaOptions, std::vector{MediaType::VIDEO});
             EXPECT_EQ(m.requestedMedia, std::vector{MediaType::SCREEN_SHARING});
             EXPECT_EQ(m.stateUpdated, true);
             EXPECT_EQ(m.unmute, false);
             EXPECT_EQ(m.muteAll, true);
             EXPECT_EQ(m.roomId, 11);
         })},
        {"pin-participant", typed<PinParticipant>([](const PinParticipant& m) {
             EXPECT_EQ(m.participantId, "u2");
             EXPECT_TRUE(m.unpin);
             EXPECT_EQ(m.roomId, 11);
         })},
        {"force-media-settings-change", typed<ForceMediaSettingsChange>([](const ForceMediaSettingsChange& m) {
             EXPECT_EQ(m.mediaSettings.isAudioEnabled, false);
             EXPECT_EQ(m.reason, MediaSettingsChangeReason::SYSTEM);
         })},
        {"promote-participant", typed<PromoteParticipant>([](const PromoteParticipant& m) {
             EXPECT_EQ(m.demote, false);
             EXPECT_EQ(m.mediaModifiers, (MediaModifiers{true, false}));
             ASSERT_TRUE(m.conversation);
             EXPECT_EQ(m.conversation->id, "conv-2");
             EXPECT_EQ(m.conversation->state, ConversationState::STARTED);
             EXPECT_EQ(m.conversation->topology, Topology::DIRECT);
             EXPECT_EQ(m.conversation->participantsLimit, 2);
         })},
        {"promotion-approved", typed<PromotionApproved>()},
        {"decorative-participant-id-changed",
         typed<DecorativeParticipantIdChanged>([](const DecorativeParticipantIdChanged& m) {
             EXPECT_EQ(m.participantId, "u2");
             EXPECT_EQ(m.decorativeParticipantId, "deco-2");
             EXPECT_EQ(m.decorativeExternalParticipantId, (ExternalId{"k-2", ExternalIdType::KALDO}));
         })},
        {"participant-animoji-changed",
         typed<ParticipantAnimojiChanged>([](const ParticipantAnimojiChanged& m) { EXPECT_EQ(m.participantId, "u2"); })},
        {"stalled-activity", typed<StalledActivity>([](const StalledActivity& m) {
             EXPECT_EQ(m.stalledParticipants, (std::vector<std::string>{"u1", "u2"}));
         })},
        {"audio-activity", typed<AudioActivity>([](const AudioActivity& m) {
             EXPECT_EQ(m.activeParticipants, std::vector<std::string>{"u3"});
         })},
        {"speaker-changed", typed<SpeakerChanged>([](const SpeakerChanged& m) { EXPECT_EQ(m.speaker, "u3"); })},
        {"feature-set-changed", typed<FeatureSetChanged>([](const FeatureSetChanged& m) {
             EXPECT_EQ(m.features, (std::vector{Feature::MOVIE_SHARE, Feature::ASR}));
         })},
        {"features-per-role-changed", typed<FeaturesPerRoleChanged>([](const FeaturesPerRoleChanged& m) {
             EXPECT_EQ(m.featuresPerRole, (std::map<Feature, std::vector<ParticipantRole>>{
                                              {Feature::ADD_PARTICIPANT, {ParticipantRole::ADMIN}},
                                              {Feature::RECORD, {ParticipantRole::CREATOR, ParticipantRole::ADMIN}}}));
         })},
        {"options-changed", typed<OptionsChanged>([](const OptionsChanged& m) {
             EXPECT_EQ(m.options, (std::vector{ConversationOption::REQUIRE_AUTH_TO_JOIN,
                                               ConversationOption::AUDIENCE_MODE, ConversationOption::RECURRING}));
         })},
        {"join-link-changed",
         typed<JoinLinkChanged>([](const JoinLinkChanged& m) { EXPECT_EQ(m.joinLink, "https://join/xyz"); })},
        {"multiparty-chat-created", typed<MultipartyChatCreated>()},
        {"rate-call-data", typed<RateCallData>()},
        {"feedback", typed<FeedbackReceived>([](const FeedbackReceived& m) {
             EXPECT_EQ(m.feedback, (std::vector{FeedbackEntry{"LIKE", 2, {FeedbackItem{"u1", {10, 20}}}}}));
             EXPECT_EQ(m.roomId, 11);
         })},
        {"movie-share-started", typed<MovieShareStarted>([](const MovieShareStarted& m) {
             EXPECT_EQ(m.movieShareInfo, (MovieShareInfo{77, {}, "u1", "Live", MovieSource::STREAM, {}, {}}));
             EXPECT_EQ(m.roomId, 11);
         })},
        {"movie-share-stopped", typed<MovieShareStopped>([](const MovieShareStopped& m) {
             EXPECT_EQ(m.movieId, 77);
             EXPECT_EQ(m.initiatorId, "u1");
             EXPECT_EQ(m.source, MovieSource::STREAM);
             EXPECT_EQ(m.roomId, 11);
         })},
        {"record-started", typed<RecordStarted>([](const RecordStarted& m) {
             EXPECT_EQ(m.recordInfo, recordInfo());
             EXPECT_EQ(m.roomId, 11);
         })},
        {"record-stopped", typed<RecordStopped>([](const RecordStopped& m) {
             EXPECT_EQ(m.recordMovieId, 555);
             EXPECT_EQ(m.participant, "u42");
             EXPECT_EQ(m.roomId, 11);
         })},
        {"asr-started", typed<ASRStarted>([](const ASRStarted& m) {
             EXPECT_EQ(m.asrInfo, (AsrInfo{"u42", 808}));
             EXPECT_EQ(m.roomId, 11);
         })},
        {"asr-stopped", typed<ASRStopped>([](const ASRStopped& m) { EXPECT_EQ(m.roomId, 11); })},
        {"chat-message", typed<ChatMessage>([](const ChatMessage& m) {
             EXPECT_EQ(m.participantId, 42);
             EXPECT_EQ(m.deviceIdx, 3);
             EXPECT_TRUE(m.direct);
             EXPECT_EQ(m.message, JsonValue(JsonValue::Object{{"text", "hi"}, {"n", 2}, {"x", nullptr}}));
         })},
        {"chat-room-updated", typed<ChatRoomUpdated>([](const ChatRoomUpdated& m) {
             EXPECT_EQ(m.eventType, ChatRoomEventType::HAND_UP);
             EXPECT_EQ(m.totalCount, 5);
             EXPECT_EQ(m.firstParticipants, std::vector{chatParticipant()});
         })},
        {"rooms-updated", typed<RoomsUpdated>([](const RoomsUpdated& m) {
             ASSERT_EQ(m.updates.size(), 2u);
             EXPECT_EQ(m.updates.at(RoomEventType::UPDATE).rooms->at(0).name, "Room A");
             EXPECT_EQ(m.updates.at(RoomEventType::TIMEOUT), (RoomsUpdate{{}, std::vector<std::int64_t>{4}}));
         })},
        {"room-participants-updated", typed<RoomParticipantsUpdated>([](const RoomParticipantsUpdated& m) {
             EXPECT_EQ(m.roomId, 11);
             EXPECT_EQ(m.participantCount, 5000000000); // 64-bit here, unlike a room's own count
             EXPECT_EQ(m.addedParticipantIds, std::vector<std::string>{"u8"});
             EXPECT_EQ(m.addedParticipants, std::vector{secondParticipant()});
             const std::map<ParticipantListType, ParticipantListMarker> markers{
                 {ParticipantListType::GRID, {1, 2, "u9"}}, {ParticipantListType::ADMIN, {{}, {}, "u10"}}};
             EXPECT_EQ(m.removedParticipantMarkers, std::vector{markers});
         })},
        {"room-updated", typed<RoomUpdated>([](const RoomUpdated& m) {
             EXPECT_EQ(m.events, (std::vector{RoomEventType::UPDATE, RoomEventType::ACTIVATE}));
             EXPECT_EQ(m.room, testing::make<Room>([](Room& r) {
                           r.id = 11;
                           r.active = true;
                       }));
             EXPECT_EQ(m.roomId, 11);
             EXPECT_EQ(m.deactivate, false);
         })},
    };
}

class NotificationFixtures : public ::testing::TestWithParam<NotificationCase> {};

TEST_P(NotificationFixtures, ReadThroughTheRegistryWithEveryOwnKey)
{
    const auto& c = GetParam();
    const std::string json = fixtureText("notifications/" + c.wireName + ".json");
    EXPECT_EQ(testing::deserializerName(json), "'" + c.wireName + "' notification");
    std::shared_ptr<Message> message;
    ASSERT_NO_THROW(message = readMessage(json));
    ASSERT_NE(message, nullptr);
    const auto& notification = dynamic_cast<const Notification&>(*message);
    EXPECT_EQ(notification.type, "notification");
    EXPECT_EQ(notification.notification, c.wireName);
    EXPECT_TRUE(notification.stamp);
    c.check(*message);
}

INSTANTIATE_TEST_SUITE_P(All46, NotificationFixtures, ::testing::ValuesIn(notificationCases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : info.param.wireName) name += ch == '-' ? '_' : ch;
                             return name;
                         });

TEST(NotificationFixtures, CoverEveryNotificationClass) { EXPECT_EQ(notificationCases().size(), 46u); }

TEST(NotificationFixtures, ConcurrentReadersGetEqualMessages)
{
    // Deserializers are stateless and the text tables are built once, so any
    // number of threads may read at the same time.
    const std::string json = fixtureText("notifications/connection.json");
    const auto reference = std::dynamic_pointer_cast<Connection>(readMessage(json));
    ASSERT_NE(reference, nullptr);
    constexpr int kThreads = 8;
    std::vector<std::shared_ptr<Connection>> results(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&json, &results, i] {
                for (int round = 0; round < 20; ++round) {
                    results[i] = std::dynamic_pointer_cast<Connection>(readMessage(json));
                }
            });
        }
    }
    for (const auto& result : results) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->conversation, reference->conversation);
        EXPECT_EQ(result->rooms, reference->rooms);
        EXPECT_EQ(result->chatRoom, reference->chatRoom);
    }
}

std::string envelope(const std::string& wireName, const std::string& ownKeys)
{
    return R"({"type":"notification","notification":")" + wireName + "\"" + (ownKeys.empty() ? "" : ",") + ownKeys + "}";
}

// Documents that read, and what they must give.
struct EdgeCase {
    std::string name;
    std::string json;
    MessageCheck check;
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

class NotificationEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(NotificationEdges, Read)
{
    std::shared_ptr<Message> message;
    ASSERT_NO_THROW(message = readMessage(GetParam().json)) << GetParam().json;
    GetParam().check(*message);
}

const std::string kSmallestConnection =
    R"("peerId":{},"endpoint":"e","isConcurrent":false,)"
    R"("conversation":{"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8)";

INSTANTIATE_TEST_SUITE_P(
    Edges, NotificationEdges,
    ::testing::Values(
        EdgeCase{"SmallestConnection", envelope("connection", kSmallestConnection + "}"),
                 typed<Connection>([](const Connection& m) {
                     EXPECT_EQ(m.peerId, PeerId{});
                     EXPECT_FALSE(m.conversation.participants);
                     EXPECT_FALSE(m.chatRoom);
                     EXPECT_FALSE(m.rooms);
                     EXPECT_FALSE(m.recoverMessages);
                     EXPECT_FALSE(m.stamp);
                 })},
        EdgeCase{"ConnectionWithOneBareParticipant",
                 envelope("connection", kSmallestConnection +
                                            R"(,"participants":[{"id":42,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}]})"),
                 typed<Connection>([](const Connection& m) {
                     Participant expected;
                     expected.id = 42;
                     expected.idType = ParticipantType::USER;
                     expected.state = ParticipantCallState::ACCEPTED;
                     EXPECT_EQ(m.conversation.participants, std::vector{expected});
                 })},
        EdgeCase{"ConnectionRecoverMessageOfUnsupportedType",
                 envelope("connection", kSmallestConnection + R"(},"recoverMessages":[{"type":"command","command":"x"}])"),
                 typed<Connection>([](const Connection& m) {
                     ASSERT_TRUE(m.recoverMessages);
                     EXPECT_EQ(*m.recoverMessages, std::vector<std::shared_ptr<Message>>{nullptr});
                 })},
        EdgeCase{"ConnectionRecoverMessagesNotAnArray",
                 envelope("connection", kSmallestConnection + R"(},"recoverMessages":{"type":"notification"})"),
                 typed<Connection>([](const Connection& m) { EXPECT_FALSE(m.recoverMessages); })},
        EdgeCase{"ConnectionMistypedOptionalRecordsAreEmpty",
                 envelope("connection", kSmallestConnection + R"(},"rooms":7,"chatRoom":"x")"),
                 typed<Connection>([](const Connection& m) {
                     EXPECT_FALSE(m.rooms);
                     EXPECT_FALSE(m.chatRoom);
                 })},
        EdgeCase{"RegisteredPeerHasAnEmptyStamp", envelope("registered-peer", ""),
                 typed<RegisteredPeer>([](const RegisteredPeer& m) { EXPECT_FALSE(m.stamp); })},
        EdgeCase{"TransmittedDataWithNullPeer",
                 envelope("transmitted-data", R"("participantId":1,"participantType":"USER","peerId":null,"data":{})"),
                 typed<TransmittedData>([](const TransmittedData& m) {
                     EXPECT_EQ(m.peerId, NullablePeerId(nullptr));
                     EXPECT_EQ(m.data, TransmittedDataPayload{});
                     EXPECT_FALSE(m.deviceIdx);
                 })},
        EdgeCase{"TransmittedDataWithEmptyPeerObject",
                 envelope("transmitted-data", R"("participantId":1,"participantType":"USER","peerId":{},"data":{})"),
                 typed<TransmittedData>([](const TransmittedData& m) { EXPECT_EQ(m.peerId, NullablePeerId(PeerId{})); })},
        EdgeCase{"HungupLowerCaseReasonIsUnknown",
                 envelope("hungup", R"("participantId":1,"participantType":"user","reason":"busy","peerId":"p")"),
                 typed<Hungup>([](const Hungup& m) {
                     EXPECT_EQ(m.reason, HangupReason::UNKNOWN);
                     EXPECT_EQ(m.participantType, ParticipantType::UNKNOWN);
                     EXPECT_FALSE(m.peerId);
                     EXPECT_FALSE(m.explanationHtml);
                 })},
        EdgeCase{"JoinLinkRemoved", envelope("join-link-changed", ""),
                 typed<JoinLinkChanged>([](const JoinLinkChanged& m) { EXPECT_FALSE(m.joinLink); })},
        EdgeCase{"PromoteWithOnlyDemote", envelope("promote-participant", R"("demote":true)"),
                 typed<PromoteParticipant>([](const PromoteParticipant& m) {
                     EXPECT_EQ(m.demote, true);
                     EXPECT_FALSE(m.conversation);
                     EXPECT_FALSE(m.mediaModifiers);
                 })},
        EdgeCase{"ChatMessageArrayPayload",
                 envelope("chat-message", R"("participantId":1,"participantType":"USER","direct":false,"message":[1,2.5,"x",null])"),
                 typed<ChatMessage>([](const ChatMessage& m) {
                     EXPECT_EQ(m.message, JsonValue(JsonValue::Array{1, 2.5, "x", nullptr}));
                 })},
        EdgeCase{"FeaturesPerRoleArrayIsNoMap", envelope("features-per-role-changed", R"("featuresPerRole":[])"),
                 typed<FeaturesPerRoleChanged>([](const FeaturesPerRoleChanged& m) { EXPECT_FALSE(m.featuresPerRole); })},
        EdgeCase{"RoomsUpdatedWithUnknownNamesCollapse",
                 envelope("rooms-updated", R"("updates":{"LATER":{"roomIds":[1]},"SOON":{"roomIds":[2]},"REMOVE":{}})"),
                 typed<RoomsUpdated>([](const RoomsUpdated& m) {
                     const std::map<RoomEventType, RoomsUpdate> expected{
                         {RoomEventType::UNKNOWN, {{}, std::vector<std::int64_t>{1}}}, {RoomEventType::REMOVE, {}}};
                     EXPECT_EQ(m.updates, expected);
                 })},
        EdgeCase{"RoomParticipantMarkersArrayIsNoMap",
                 envelope("room-participants-updated", R"("removedParticipantMarkers":[[]],"roomId":2)"),
                 typed<RoomParticipantsUpdated>([](const RoomParticipantsUpdated& m) {
                     EXPECT_FALSE(m.removedParticipantMarkers);
                     EXPECT_EQ(m.roomId, 2);
                 })},
        EdgeCase{"StalledActivityWithNonTextEntry", envelope("stalled-activity", R"("stalledParticipants":["u1",2])"),
                 typed<StalledActivity>([](const StalledActivity& m) { EXPECT_FALSE(m.stalledParticipants); })},
        EdgeCase{"UnknownReallocTargetIsPresentZero", envelope("realloc-con", R"("target":"BOTH")"),
                 typed<ReallocCon>([](const ReallocCon& m) { EXPECT_EQ(m.target, ReallocTarget::UNKNOWN); })}),
    [](const auto& info) { return info.param.name; });

// Documents that must fail, with the exact text.
struct FailureCase {
    std::string name;
    std::string json;
    std::string text;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class NotificationFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(NotificationFailures, FailWithStructCerealizationError)
{
    EXPECT_EQ(failureText([&] { (void)readMessage(GetParam().json); }), GetParam().text);
}

std::string notFound(const std::string& key) { return "JSON Parsing failed - provided NVP (" + key + ") not found"; }

const std::string kNoVariant = "JSON Parsing failed - no valid variant";

INSTANTIATE_TEST_SUITE_P(
    RequiredKeys, NotificationFailures,
    ::testing::Values(
        FailureCase{"ConnectionWithoutEndpoint",
                    envelope("connection", R"("peerId":{},"isConcurrent":false,"conversation":{"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":8})"),
                    notFound("endpoint")},
        FailureCase{"ConnectionParticipantWithoutMediaSettings",
                    envelope("connection", kSmallestConnection + R"(,"participants":[{"state":"ACCEPTED"}]})"),
                    notFound("mediaSettings")},
        FailureCase{"ConnectionRoomsWithoutRooms", envelope("connection", kSmallestConnection + R"(},"rooms":{"roomId":3})"),
                    notFound("rooms")},
        FailureCase{"ConnectionRecordInfoWithoutRoleMap",
                    envelope("connection", kSmallestConnection + R"(,"recordInfo":{"recordMovieId":1,"recordType":"RECORD","initiator":"u","recordStartTime":2}})"),
                    notFound("roleMap")},
        FailureCase{"ConnectionConcurrentNotAFlag",
                    envelope("connection", R"("peerId":{},"endpoint":"e","isConcurrent":0,"conversation":{})"),
                    "rapidjson internal assertion failure: IsBool()"},
        FailureCase{"AcceptedCallWithoutPeerId",
                    envelope("accepted-call", R"("participantId":1,"participantType":"USER","mediaSettings":{})"),
                    notFound("peerId")},
        FailureCase{"HungupWithoutReason", envelope("hungup", R"("participantId":1,"participantType":"USER")"),
                    notFound("reason")},
        FailureCase{"HungupParticipantIdAsText",
                    envelope("hungup", R"("participantId":"u1","participantType":"USER","reason":"BUSY")"),
                    "rapidjson internal assertion failure: data_.f.flags & kInt64Flag"},
        FailureCase{"TransmittedDataWithoutPeerId",
                    envelope("transmitted-data", R"("participantId":1,"participantType":"USER","data":{})"),
                    kNoVariant},
        FailureCase{"TransmittedDataPeerIdNumber",
                    envelope("transmitted-data", R"("participantId":1,"participantType":"USER","peerId":5,"data":{})"),
                    kNoVariant},
        FailureCase{"TransmittedDataCandidateWithoutMid",
                    envelope("transmitted-data", R"("participantId":1,"participantType":"USER","peerId":null,"data":{"candidate":{"candidate":"c","sdpMLineIndex":0}})"),
                    notFound("sdpMid")},
        FailureCase{"CustomDataSdkWithoutLoss",
                    envelope("custom-data", R"("participantId":1,"participantType":"USER","data":{"sdk":{"rtt":1}})"),
                    notFound("loss")},
        FailureCase{"ParticipantJoinedParticipantWithoutState",
                    envelope("participant-joined", R"("participant":{"mediaSettings":{}},"mediaSettings":{})"), notFound("state")},
        FailureCase{"ParticipantAddedWithoutCaller", envelope("participant-added", R"("participant":{"state":"CALLED","mediaSettings":{}})"),
                    notFound("callerId")},
        FailureCase{"ParticipantsStateChangedNotAList", envelope("participants-state-changed", R"("participants":{})"),
                    "rapidjson internal assertion failure: IsArray()"},
        FailureCase{"RolesChangedWithoutAdmin", envelope("roles-changed", R"("participantId":"u")"), notFound("adminId")},
        FailureCase{"PinWithoutUnpin", envelope("pin-participant", R"("participantId":"u")"), notFound("unpin")},
        FailureCase{"ForceMediaSettingsWithoutReason", envelope("force-media-settings-change", R"("mediaSettings":{})"),
                    notFound("reason")},
        FailureCase{"PromoteConversationWithoutId", envelope("promote-participant", R"("conversation":{"state":"ACTIVE"})"),
                    notFound("id")},
        FailureCase{"SpeakerChangedWithoutSpeaker", envelope("speaker-changed", ""), notFound("speaker")},
        FailureCase{"FeedbackWithoutList", envelope("feedback", R"("roomId":1)"), notFound("feedback")},
        FailureCase{"MovieShareStoppedWithoutSource", envelope("movie-share-stopped", R"("movieId":1,"initiatorId":"u")"),
                    notFound("source")},
        FailureCase{"RecordStoppedWithoutParticipant", envelope("record-stopped", R"("recordMovieId":1)"),
                    notFound("participant")},
        FailureCase{"AsrStartedWithoutInfo", envelope("asr-started", R"("roomId":1)"), notFound("asrInfo")},
        FailureCase{"ChatMessageWithBoolean",
                    envelope("chat-message", R"("participantId":1,"participantType":"USER","direct":true,"message":{"flag":true})"),
                    kNoVariant},
        FailureCase{"ChatMessageWithoutMessage",
                    envelope("chat-message", R"("participantId":1,"participantType":"USER","direct":true)"),
                    kNoVariant},
        FailureCase{"ChatRoomUpdatedWithoutTotal", envelope("chat-room-updated", R"("eventType":"ATTENDEE")"),
                    notFound("totalCount")},
        FailureCase{"RoomsUpdatedArray", envelope("rooms-updated", R"("updates":[])"), "JSON Parsing error - not a map"},
        FailureCase{"RoomsUpdatedRoomInfoInsideFails",
                    envelope("rooms-updated", R"("updates":{"UPDATE":{"rooms":[{"asrInfo":{"movieId":1}}]}})"),
                    notFound("initiatorId")},
        FailureCase{"RoomUpdatedWithoutRoomId", envelope("room-updated", R"("events":["UPDATE"])"), notFound("roomId")},
        FailureCase{"RoomUpdatedWithoutEvents", envelope("room-updated", R"("roomId":1)"), notFound("events")}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vadiz::signaling
