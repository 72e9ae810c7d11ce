// Every response of this area read through the registry: the forty
// acknowledgements carry only the envelope, the others their own keys; then
// the edge cases and failures of single responses.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

#include "read_test_support.h"
#include "typed_check.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {
namespace {

using testing::failureText;
using testing::fixtureText;
using testing::MessageCheck;
using testing::readMessage;
using testing::typed;

// The acknowledgements, in the order of the fixture.
const std::vector<std::pair<std::string, std::type_index>>& acknowledgements()
{
    static const std::vector<std::pair<std::string, std::type_index>> list{
        {"accept-call", typeid(AcceptCallResponse)},
        {"remove-participant", typeid(RemoveParticipantResponse)},
        {"hangup", typeid(HangupResponse)},
        {"transmit-data", typeid(TransmitDataResponse)},
        {"custom-data", typeid(CustomDataResponse)},
        {"accept-producer", typeid(AcceptProducerResponse)},
        {"allocate-consumer", typeid(AllocateConsumerResponse)},
        {"change-media-settings", typeid(ChangeMediaSettingsResponse)},
        {"change-participant-state", typeid(ChangeParticipantStateResponse)},
        {"rate-call", typeid(RateCallResponse)},
        {"change-streams-priorities", typeid(ChangeStreamsPrioritiesResponse)},
        {"report-perf-stat", typeid(ReportPerfStatResponse)},
        {"switch-topology", typeid(SwitchTopologyResponse)},
        {"record-stop", typeid(RecordStopResponse)},
        {"record-set-role", typeid(RecordSetRoleResponse)},
        {"get-group-settings", typeid(GetGroupSettingsResponse)},
        {"request-realloc", typeid(RequestReallocResponse)},
        {"request-asr", typeid(RequestASRResponse)},
        {"chat-message", typeid(ChatMessageResponse)},
        {"grant-roles", typeid(GrantRolesResponse)},
        {"enable-feature-for-roles", typeid(EnableFeatureForRolesResponse)},
        {"mute-participant", typeid(MuteParticipantResponse)},
        {"pin-participant", typeid(PinParticipantResponse)},
        {"update-media-modifiers", typeid(UpdateMediaModifiersResponse)},
        {"switch-backend-processing", typeid(SwitchBackendProcessingResponse)},
        {"change-options", typeid(ChangeOptionsResponse)},
        {"request-promotion", typeid(RequestPromotionResponse)},
        {"promote-participant", typeid(PromoteParticipantResponse)},
        {"accept-promotion", typeid(AcceptPromotionResponse)},
        {"feedback", typeid(FeedbackResponse)},
        {"add-movie", typeid(AddMovieResponse)},
        {"remove-movie", typeid(RemoveMovieResponse)},
        {"update-movie", typeid(UpdateMovieResponse)},
        {"update-rooms", typeid(UpdateRoomsResponse)},
        {"activate-rooms", typeid(ActivateRoomsResponse)},
        {"switch-room", typeid(SwitchRoomResponse)},
        {"remove-rooms", typeid(RemoveRoomsResponse)},
        {"asr-start", typeid(StartASRResponse)},
        {"asr-stop", typeid(StopASRResponse)},
        {"put-hands-down", typeid(PutHandsDownResponse)},
    };
    return list;
}

TEST(AcknowledgementResponses, EachReadsAsItsClassWithTheEnvelope)
{
    ASSERT_EQ(acknowledgements().size(), 40u);
    // The fixture holds the forty response objects, each read as an embedded
    // message through the registry.
    meta::JsonTextReader reader(fixtureText("responses/acknowledgements.json"));
    std::vector<std::shared_ptr<Message>> messages;
    meta::readField(reader.archive(), "acknowledgements", messages);
    ASSERT_EQ(messages.size(), acknowledgements().size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const auto& [wireName, type] = acknowledgements()[i];
        SCOPED_TRACE(wireName);
        ASSERT_NE(messages[i], nullptr);
        EXPECT_EQ(std::type_index(typeid(*messages[i])), type);
        const auto& response = dynamic_cast<const Response&>(*messages[i]);
        EXPECT_EQ(response.type, "response");
        EXPECT_EQ(response.response, wireName);
        EXPECT_EQ(response.sequence, static_cast<std::int64_t>(200 + i));
        EXPECT_EQ(response.stamp, static_cast<std::int64_t>(300 + i));
    }
}

TEST(AcknowledgementResponses, SameWireNameAsANotificationStaysApart)
{
    for (const std::string name : {"custom-data", "feedback", "chat-message", "mute-participant", "pin-participant",
                                   "promote-participant"}) {
        EXPECT_EQ(testing::deserializerName(R"({"type":"response","response":")" + name + "\"}"),
                  "'" + name + "' response");
    }
    EXPECT_NE(dynamic_cast<const FeedbackResponse*>(readMessage(R"({"type":"response","response":"feedback"})").get()),
              nullptr);
}

TEST(AcknowledgementResponses, HangupWithoutSequenceIsStillAHangupResponse)
{
    const auto message = readMessage(R"({"type":"response","response":"hangup"})");
    const auto* hangup = dynamic_cast<const HangupResponse*>(message.get());
    ASSERT_NE(hangup, nullptr);
    EXPECT_FALSE(hangup->sequence);
    EXPECT_FALSE(hangup->stamp);
}

struct ResponseCase {
    std::string wireName;
    MessageCheck check;
    friend void PrintTo(const ResponseCase& c, std::ostream* os) { *os << c.wireName; }
};

Participant fullParticipantHead()
{
    Participant p;
    p.id = 42;
    return p;
}

std::vector<ResponseCase> responseCases()
{
    const WaitingHallParticipant chatParticipant{{1700000000001, "u7"}, ExternalId{"k-7", ExternalIdType::KALDO}};
    return {
        {"recover", typed<RecoverResponse>([](const RecoverResponse& m) {
             ASSERT_TRUE(m.messages);
             ASSERT_EQ(m.messages->size(), 3u);
             const auto* first = dynamic_cast<const SpeakerChanged*>((*m.messages)[0].get());
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->speaker, "u1");
             EXPECT_EQ((*m.messages)[1], nullptr); // "type" "command"
             const auto* third = dynamic_cast<const HangupResponse*>((*m.messages)[2].get());
             ASSERT_NE(third, nullptr);
             EXPECT_EQ(third->sequence, 12);
         })},
        {"get-waiting-hall", typed<GetWaitingHallResponse>([chatParticipant](const GetWaitingHallResponse& m) {
             EXPECT_EQ(m.participants, std::vector{chatParticipant});
             EXPECT_TRUE(m.hasMore);
             EXPECT_EQ(m.totalCount, 12);
         })},
        {"get-hand-queue", typed<GetHandQueueResponse>([chatParticipant](const GetHandQueueResponse& m) {
             EXPECT_EQ(m.participants, (std::vector{chatParticipant, WaitingHallParticipant{{5, "u8"}, {}}}));
         })},
        {"collect-debug-dump", typed<CreateDumpsResponse>([](const CreateDumpsResponse& m) {
             EXPECT_EQ(m.correlationId, "corr-1");
         })},
        {"get-rooms", typed<GetRoomsResponse>([](const GetRoomsResponse& m) {
             ASSERT_TRUE(m.rooms);
             ASSERT_EQ(m.rooms->rooms.size(), 2u);
             EXPECT_EQ(m.rooms->rooms[0].name, "Room A");
             EXPECT_EQ(m.rooms->rooms[0].countdownSec, 60u);
             EXPECT_EQ(m.rooms->rooms[1], Room{});
             EXPECT_EQ(m.rooms->roomId, 11);
         })},
        {"get-participant-list-chunk", typed<GetParticipantListChunkResponse>([](const GetParticipantListChunkResponse& m) {
             ASSERT_TRUE(m.chunk.participants);
             ASSERT_EQ(m.chunk.participants->size(), 1u);
             EXPECT_EQ((*m.chunk.participants)[0].id, fullParticipantHead().id);
             EXPECT_EQ((*m.chunk.participants)[0].participantState, (ParticipantStateRecord{{{"hand", "1"}}}));
             EXPECT_EQ(m.chunk.countBefore, 10);
             EXPECT_EQ(m.chunk.countAfter, 20);
             EXPECT_EQ(m.chunk.markerFound, false);
         })},
        {"get-participants", typed<GetParticipantsResponse>([](const GetParticipantsResponse& m) {
             ASSERT_EQ(m.participants.size(), 2u);
             EXPECT_EQ(m.participants[0].decorativeUserId, "deco-42");
             EXPECT_EQ(m.participants[1].idType, ParticipantType::GROUP);
         })},
    };
}

class DataResponseFixtures : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(DataResponseFixtures, ReadThroughTheRegistryWithEveryOwnKey)
{
    const auto& c = GetParam();
    const std::string json = fixtureText("responses/" + c.wireName + ".json");
    EXPECT_EQ(testing::deserializerName(json), "'" + c.wireName + "' response");
    std::shared_ptr<Message> message;
    ASSERT_NO_THROW(message = readMessage(json));
    const auto& response = dynamic_cast<const Response&>(*message);
    EXPECT_EQ(response.response, c.wireName);
    EXPECT_TRUE(response.sequence);
    c.check(*message);
}

INSTANTIATE_TEST_SUITE_P(WithOwnKeys, DataResponseFixtures, ::testing::ValuesIn(responseCases()),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : info.param.wireName) name += ch == '-' ? '_' : ch;
                             return name;
                         });

std::string envelope(const std::string& wireName, const std::string& ownKeys)
{
    return R"({"type":"response","sequence":9,"response":")" + wireName + "\"" + (ownKeys.empty() ? "" : ",") + ownKeys +
           "}";
}

struct EdgeCase {
    std::string name;
    std::string json;
    MessageCheck check;
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

class ResponseEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ResponseEdges, Read)
{
    std::shared_ptr<Message> message;
    ASSERT_NO_THROW(message = readMessage(GetParam().json)) << GetParam().json;
    GetParam().check(*message);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ResponseEdges,
    ::testing::Values(
        EdgeCase{"GetRoomsWithoutRooms", envelope("get-rooms", ""),
                 typed<GetRoomsResponse>([](const GetRoomsResponse& m) { EXPECT_FALSE(m.rooms); })},
        EdgeCase{"GetRoomsWithoutRoomId", envelope("get-rooms", R"("rooms":{"rooms":[{"id":1}]})"),
                 typed<GetRoomsResponse>([](const GetRoomsResponse& m) {
                     EXPECT_EQ(m.rooms, (RoomsInfo{{testing::make<Room>([](Room& r) { r.id = 1; })}, {}}));
                 })},
        EdgeCase{"GetWaitingHallWithoutParticipants", envelope("get-waiting-hall", R"("hasMore":false,"totalCount":0)"),
                 typed<GetWaitingHallResponse>([](const GetWaitingHallResponse& m) {
                     EXPECT_FALSE(m.participants);
                     EXPECT_FALSE(m.hasMore);
                     EXPECT_EQ(m.totalCount, 0);
                 })},
        EdgeCase{"GetHandQueueParticipantsNotAList", envelope("get-hand-queue", R"("participants":"u1")"),
                 typed<GetHandQueueResponse>([](const GetHandQueueResponse& m) { EXPECT_FALSE(m.participants); })},
        EdgeCase{"DumpCorrelationIdNotText", envelope("collect-debug-dump", R"("correlationId":5)"),
                 typed<CreateDumpsResponse>([](const CreateDumpsResponse& m) { EXPECT_FALSE(m.correlationId); })},
        EdgeCase{"ChunkWithNoKeys", envelope("get-participant-list-chunk", R"("chunk":{})"),
                 typed<GetParticipantListChunkResponse>([](const GetParticipantListChunkResponse& m) {
                     EXPECT_EQ(m.chunk, ParticipantListChunk{});
                 })},
        EdgeCase{"GetParticipantsEmpty", envelope("get-participants", R"("participants":[])"),
                 typed<GetParticipantsResponse>([](const GetParticipantsResponse& m) { EXPECT_TRUE(m.participants.empty()); })},
        EdgeCase{"RecoverWithoutMessages", envelope("recover", ""),
                 typed<RecoverResponse>([](const RecoverResponse& m) { EXPECT_FALSE(m.messages); })},
        EdgeCase{"RecoverWithEmptyMessages", envelope("recover", R"("messages":[])"),
                 typed<RecoverResponse>([](const RecoverResponse& m) {
                     EXPECT_EQ(m.messages, std::vector<std::shared_ptr<Message>>{});
                 })},
        EdgeCase{"RecoverElementFailingItsOwnKeysStaysNull",
                 envelope("recover", R"("messages":[{"type":"notification","notification":"speaker-changed"},)"
                                     R"({"type":"error","error":"no-call","stamp":"x"}])"),
                 typed<RecoverResponse>([](const RecoverResponse& m) {
                     ASSERT_TRUE(m.messages);
                     ASSERT_EQ(m.messages->size(), 2u);
                     EXPECT_EQ((*m.messages)[0], nullptr); // "speaker" is required
                     ASSERT_NE((*m.messages)[1], nullptr);
                     EXPECT_EQ((*m.messages)[1]->type, "error");
                     EXPECT_FALSE((*m.messages)[1]->stamp);
                 })},
        EdgeCase{"RecoverNestedRecover",
                 envelope("recover", R"("messages":[{"type":"response","response":"recover","messages":[)"
                                     R"({"type":"notification","notification":"asr-stopped","roomId":4}]}])"),
                 typed<RecoverResponse>([](const RecoverResponse& m) {
                     const auto& inner = dynamic_cast<const RecoverResponse&>(*m.messages->at(0));
                     const auto& stopped = dynamic_cast<const ASRStopped&>(*inner.messages->at(0));
                     EXPECT_EQ(stopped.roomId, 4);
                 })}),
    [](const auto& info) { return info.param.name; });

struct FailureCase {
    std::string name;
    std::string json;
    std::string text;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class ResponseFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ResponseFailures, FailWithStructCerealizationError)
{
    EXPECT_EQ(failureText([&] { (void)readMessage(GetParam().json); }), GetParam().text);
}

std::string notFound(const std::string& key) { return "JSON Parsing failed - provided NVP (" + key + ") not found"; }

INSTANTIATE_TEST_SUITE_P(
    RequiredKeys, ResponseFailures,
    ::testing::Values(
        FailureCase{"WaitingHallWithoutHasMore", envelope("get-waiting-hall", R"("totalCount":1)"), notFound("hasMore")},
        FailureCase{"WaitingHallWithoutTotal", envelope("get-waiting-hall", R"("hasMore":true)"), notFound("totalCount")},
        FailureCase{"WaitingHallTotalAsText", envelope("get-waiting-hall", R"("hasMore":true,"totalCount":"1")"),
                    "rapidjson internal assertion failure: data_.f.flags & kIntFlag"},
        FailureCase{"WaitingHallEntryWithoutId", envelope("get-waiting-hall", R"("participants":[{}],"hasMore":true,"totalCount":1)"),
                    notFound("id")},
        FailureCase{"HandQueueEntryIdWithoutTimestamp", envelope("get-hand-queue", R"("participants":[{"id":{"id":"u"}}])"),
                    notFound("addedTs")},
        FailureCase{"RoomsObjectWithoutRooms", envelope("get-rooms", R"("rooms":{"roomId":3})"), notFound("rooms")},
        FailureCase{"ChunkMissing", envelope("get-participant-list-chunk", ""), notFound("chunk")},
        FailureCase{"ChunkNotAnObject", envelope("get-participant-list-chunk", R"("chunk":3)"),
                    "rapidjson internal assertion failure: IsObject()"},
        FailureCase{"ChunkParticipantWithoutState",
                    envelope("get-participant-list-chunk", R"("chunk":{"participants":[{"mediaSettings":{}}]})"),
                    notFound("state")},
        FailureCase{"ParticipantsMissing", envelope("get-participants", ""), notFound("participants")},
        FailureCase{"ParticipantsNotAList", envelope("get-participants", R"("participants":{})"),
                    "rapidjson internal assertion failure: IsArray()"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vadiz::signaling
