// Boundary behaviour of the conversation, chat-history, room and network
// records: each case reads one document into a record and checks either the
// text it is written back as, or the exact error text the read fails with.
// Optional fields must lose only themselves; broken nested records must fail
// the whole read.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "read_test_support.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/chat_history_entry.h"
#include "vadiz/signaling/commands_call.h"
#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_rooms.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {
namespace {

using testing::failureText;
using testing::readRecord;

const std::string kNotFound = "JSON Parsing failed - provided NVP (";

std::string notFound(const std::string& key) { return kNotFound + key + ") not found"; }

// Reads `json` as T, writes it back and reads that again, which must be equal.
template <class T>
std::string writeBack(const std::string& json)
{
    const T first = readRecord<T>(json);
    const std::string written = meta::toCompactJson(first);
    EXPECT_EQ(readRecord<T>(written), first) << written;
    return written;
}

template <class T>
std::string readFailure(const std::string& json)
{
    return failureText([&] { readRecord<T>(json); });
}

struct EdgeCase {
    std::string name;
    std::function<std::string(const std::string&)> run;
    std::string input;
    std::string expected; // the written text, or the error text of a failing read
    friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

template <class T>
EdgeCase writes(std::string name, std::string input, std::string written)
{
    return {std::move(name), &writeBack<T>, std::move(input), std::move(written)};
}

template <class T>
EdgeCase fails(std::string name, std::string input, std::string error)
{
    return {std::move(name), &readFailure<T>, std::move(input), std::move(error)};
}

class RecordEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RecordEdgeCase, GivesTheExpectedTextOrError)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.run(c.input), c.expected);
}

const std::string kConvHead = R"({"id":"c1","state":"ACTIVE","topology":"SERVER")";
const std::string kConvMinimal = kConvHead + R"(,"participantsLimit":100})";
std::string conv(const std::string& extra) { return kConvHead + R"(,"participantsLimit":100,)" + extra + "}"; }

INSTANTIATE_TEST_SUITE_P(
    Conversation, RecordEdgeCase,
    ::testing::Values(
        writes<Conversation>("OnlyRequiredKeys", kConvMinimal, kConvMinimal),
        writes<Conversation>("KeysInAnyOrderAndUnlisted",
            R"({"extra":[1,{"x":2}],"participantsLimit":100,"topology":"SERVER","id":"c1","state":"ACTIVE"})",
            kConvMinimal),
        fails<Conversation>("MissingLimit", kConvHead + "}", notFound("participantsLimit")),
        fails<Conversation>("RealLimit", kConvHead + R"(,"participantsLimit":100.0})",
            "rapidjson internal assertion failure: data_.f.flags & kIntFlag"),
        fails<Conversation>("LimitBeyondInt32", kConvHead + R"(,"participantsLimit":4294967296})",
            "rapidjson internal assertion failure: data_.f.flags & kIntFlag"),
        fails<Conversation>("NumericId", R"({"id":1,"state":"ACTIVE","topology":"SERVER","participantsLimit":1})",
            "rapidjson internal assertion failure: IsString()"),
        fails<Conversation>("NumericState", R"({"id":"c1","state":2,"topology":"SERVER","participantsLimit":1})",
            "rapidjson internal assertion failure: IsString()"),
        writes<Conversation>("UnknownStateAndTopology",
            R"({"id":"c1","state":"PAUSED","topology":"server","participantsLimit":1})",
            R"({"id":"c1","state":"UNKNOWN","topology":"UNKNOWN","participantsLimit":1})"),
        writes<Conversation>("UnknownFeatureKeepsItsPlace", conv(R"("features":["ASR","TELEPORT"])"),
            conv(R"("features":["ASR","UNKNOWN"])")),
        writes<Conversation>("EmptyFeatures", conv(R"("features":[])"), conv(R"("features":[])")),
        writes<Conversation>("EmptyFeaturesPerRole", conv(R"("featuresPerRole":{})"), conv(R"("featuresPerRole":{})")),
        writes<Conversation>("FeaturesPerRoleArray", conv(R"("featuresPerRole":[])"), kConvMinimal),
        writes<Conversation>("FeaturesPerRoleNull", conv(R"("featuresPerRole":null)"), kConvMinimal),
        writes<Conversation>("FirstUnknownFeatureWins",
            conv(R"("featuresPerRole":{"RECORD":["ADMIN"],"X":["CREATOR"],"Y":["ADMIN"]})"),
            conv(R"("featuresPerRole":{"UNKNOWN":["CREATOR"],"RECORD":["ADMIN"]})")),
        writes<Conversation>("MistypedOptionalsLoseOnlyThemselves",
            conv(R"("multichatId":"7","quilloMultichatId":8,"joinLink":5,"pinnedParticipantId":null,"options":["ASR"])"),
            conv(R"("quilloMultichatId":8,"options":["ASR"])")),
        writes<Conversation>("UnknownOption",
            conv(R"("options":["WAITING_HALL","LOUNGE","ASR"])"),
            conv(R"("options":["WAITING_HALL","UNKNOWN","ASR"])")),
        writes<Conversation>("AsrInfoString", conv(R"("asrInfo":"a")"), kConvMinimal),
        writes<Conversation>("AsrInfoNumber", conv(R"("asrInfo":5)"), kConvMinimal),
        writes<Conversation>("AsrInfoPresent", conv(R"("asrInfo":{"movieId":9,"initiatorId":"u1"})"),
            conv(R"("asrInfo":{"initiatorId":"u1","movieId":9})")),
        fails<Conversation>("AsrInfoWithoutMovieId", conv(R"("asrInfo":{"initiatorId":"u1"})"), notFound("movieId")),
        fails<Conversation>("AsrInfoNumericInitiator", conv(R"("asrInfo":{"initiatorId":1,"movieId":2})"),
            "rapidjson internal assertion failure: IsString()"),
        fails<Conversation>("AsrInfoStringMovieId", conv(R"("asrInfo":{"initiatorId":"u","movieId":"2"})"),
            "rapidjson internal assertion failure: data_.f.flags & kInt64Flag"),
        fails<Conversation>("ParticipantWithoutState", conv(R"("participants":[{"id":1}])"), notFound("state"))),
    [](const auto& info) { return info.param.name; });

const std::string kChatHead = R"({"stamp":1,"participantId":2,"participantType":"USER","direct":false,"message":)";
std::string chat(const std::string& message) { return kChatHead + message + "}"; }

INSTANTIATE_TEST_SUITE_P(
    ChatHistory, RecordEdgeCase,
    ::testing::Values(
        writes<ChatHistoryMessage>("StringMessage", chat(R"("hi")"), chat(R"("hi")")),
        writes<ChatHistoryMessage>("NullMessage", chat("null"), chat("null")),
        writes<ChatHistoryMessage>("EmptyObject", chat("{}"), chat("{}")),
        writes<ChatHistoryMessage>("EmptyArray", chat("[]"), chat("[]")),
        writes<ChatHistoryMessage>("ObjectMembersSortedByKey", chat(R"({"b":1,"a":[null,"x",1.5]})"),
            chat(R"({"a":[null,"x",1.5],"b":1})")),
        writes<ChatHistoryMessage>("FirstDuplicateMemberWins", chat(R"({"a":1,"a":2})"), chat(R"({"a":1})")),
        writes<ChatHistoryMessage>("UnknownParticipantType",
            R"({"message":3,"direct":true,"participantType":"BOT","participantId":2,"stamp":1})",
            R"({"stamp":1,"participantId":2,"participantType":"UNKNOWN","direct":true,"message":3})"),
        fails<ChatHistoryMessage>("TrueMessage", chat("true"), "JSON Parsing failed - no valid variant"),
        fails<ChatHistoryMessage>("FalseMessage", chat("false"), "JSON Parsing failed - no valid variant"),
        fails<ChatHistoryMessage>("NestedBoolean", chat(R"({"a":[1,{"b":true}]})"),
            "JSON Parsing failed - no valid variant"),
        fails<ChatHistoryMessage>("StringDirect",
            R"({"stamp":1,"participantId":2,"participantType":"USER","direct":"yes","message":1})",
            "rapidjson internal assertion failure: IsBool()"),
        fails<ChatHistoryMessage>("NumericDirect",
            R"({"stamp":1,"participantId":2,"participantType":"USER","direct":1,"message":1})",
            "rapidjson internal assertion failure: IsBool()"),
        fails<ChatHistoryMessage>("MissingStamp",
            R"({"participantId":2,"participantType":"USER","direct":true,"message":1})", notFound("stamp"))),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Rooms, RecordEdgeCase,
    ::testing::Values(
        writes<Room>("EmptyRoom", "{}", "{}"),
        writes<RoomsInfo>("NoRooms", R"({"rooms":[]})", R"({"rooms":[]})"),
        fails<RoomsInfo>("RoomsInfoWithoutRooms", R"({"roomId":1})", notFound("rooms")),
        writes<Room>("OutOfRangeNumbers",
            R"({"id":1.0,"countdownSec":-1,"participantCount":2147483648,"timeoutMs":5})", R"({"timeoutMs":5})"),
        writes<Room>("CountdownBeyondUint32", R"({"countdownSec":4294967296,"active":true})", R"({"active":true})"),
        writes<Room>("CountdownAtUint32Max", R"({"countdownSec":4294967295})", R"({"countdownSec":4294967295})"),
        writes<Room>("NullAndEmptyIdLists", R"({"participantIds":null,"addParticipantIds":[]})",
            R"({"addParticipantIds":[]})"),
        writes<Room>("StringParticipantsLosesOnlyTheChunk", R"({"participants":"p","name":"r","active":false})",
            R"({"name":"r","active":false})"),
        writes<Room>("KeysInAnyOrder",
            R"({"pinnedParticipantId":"p","junk":{"a":[1]},"id":4,"participants":{"markerFound":true,"countBefore":1}})",
            R"({"id":4,"participants":{"countBefore":1,"markerFound":true},"pinnedParticipantId":"p"})"),
        writes<Room>("AsrInfoNumberLosesOnlyItself", R"({"asrInfo":3,"id":1})", R"({"id":1})"),
        fails<Room>("AsrInfoWithoutMovieId", R"({"asrInfo":{"initiatorId":"u"}})", notFound("movieId")),
        writes<ParticipantListMarker>("Marker", R"({"id":"x","ts":2,"rank":1})", R"({"rank":1,"ts":2,"id":"x"})"),
        writes<RoomsUpdate>("Update", R"({"roomIds":[3,4],"rooms":[{}]})", R"({"rooms":[{}],"roomIds":[3,4]})")),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NetworkStats, RecordEdgeCase,
    ::testing::Values(
        writes<CustomDataContent>("NoSdk", "{}", "{}"),
        writes<CustomDataContent>("NullSdk", R"({"sdk":null})", "{}"),
        writes<CustomDataContent>("NumberSdk", R"({"sdk":5})", "{}"),
        writes<CustomDataContent>("IntegerRtt", R"({"sdk":{"loss":0,"rtt":40}})", R"({"sdk":{"rtt":40.0,"loss":0.0}})"),
        writes<CustomDataContent>("FloatWidened", R"({"sdk":{"rtt":0.1,"loss":0.5}})",
            R"({"sdk":{"rtt":0.10000000149011612,"loss":0.5}})"),
        fails<CustomDataContent>("SdkWithoutLoss", R"({"sdk":{"rtt":120}})", notFound("loss")),
        fails<CustomDataContent>("SdkWithoutRtt", R"({"sdk":{"loss":1}})", notFound("rtt")),
        fails<CustomDataContent>("StringRtt", R"({"sdk":{"rtt":"1","loss":1}})",
            "rapidjson internal assertion failure: IsNumber()")),
    [](const auto& info) { return info.param.name; });

TEST(ConversationEquality, EmptyAndPresentEmptyOptionsDiffer)
{
    const auto absent = readRecord<Conversation>(kConvMinimal);
    const auto empty = readRecord<Conversation>(conv(R"("options":[])"));
    EXPECT_NE(absent, empty);
    EXPECT_EQ(absent, readRecord<Conversation>(kConvMinimal));
}

TEST(ChatHistoryEquality, IntegerAndRealMessagesDiffer)
{
    const auto integer = readRecord<ChatHistoryMessage>(chat("1"));
    const auto real = readRecord<ChatHistoryMessage>(chat("1.0"));
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(integer.message.value()));
    EXPECT_TRUE(std::holds_alternative<double>(real.message.value()));
    EXPECT_NE(integer, real);
}

TEST(ChatHistoryMessageValue, ReadsEachNumberAsTheNarrowestAlternative)
{
    EXPECT_EQ(readRecord<ChatHistoryMessage>(chat("42")).message, JsonValue(42));
    EXPECT_EQ(readRecord<ChatHistoryMessage>(chat("42.0")).message, JsonValue(42.0));
    EXPECT_EQ(readRecord<ChatHistoryMessage>(chat("1e3")).message, JsonValue(1000.0));
    EXPECT_EQ(readRecord<ChatHistoryMessage>(chat("18446744073709551615")).message,
        JsonValue(18446744073709551615.0));
}

TEST(ChatHistoryMessageValue, MissingMessageFailsWithoutReadingPastTheObject)
{
    const std::string text = failureText([] {
        readRecord<ChatHistoryMessage>(R"({"stamp":1,"participantId":2,"participantType":"USER","direct":true})");
    });
    EXPECT_TRUE(text == notFound("message") || text == "JSON Parsing failed - no valid variant") << text;
}

TEST(RoomEquality, EmptyAndAbsentIdListsDiffer)
{
    EXPECT_NE(readRecord<Room>(R"({"participantIds":[]})"), readRecord<Room>("{}"));
    EXPECT_EQ(readRecord<Room>("{}"), readRecord<Room>(R"({"participantIds":null})"));
}

TEST(NetworkStatsEquality, AllowsOneStepUnderAThousandth)
{
    EXPECT_EQ((NetworkStats{0.5f, 0.0f}), (NetworkStats{0.5005f, 0.0f}));
    EXPECT_NE((NetworkStats{0.5f, 0.0f}), (NetworkStats{0.502f, 0.0f}));
    EXPECT_NE((NetworkStats{0.0f, 0.5f}), (NetworkStats{0.0f, 0.502f}));
    EXPECT_NE(CustomDataContent{}, (CustomDataContent{NetworkStats{}}));
}

// Our writer refuses non-finite numbers rather than emit NaN/Infinity tokens,
// which are not JSON and which the server's parser would reject.
TEST(NetworkStatsWrite, NonFiniteValuesAreRefusedWithAClearError)
{
    const auto write = [](float rtt, float loss) {
        return failureText([&] { meta::toCompactJson(CustomDataContent{NetworkStats{rtt, loss}}); });
    };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(write(std::numeric_limits<float>::quiet_NaN(), 0.0f), "JSON writing failed - number is not finite");
    EXPECT_EQ(write(0.0f, kInf), "JSON writing failed - number is not finite");
    EXPECT_EQ(write(-kInf, 0.0f), "JSON writing failed - number is not finite");
}

std::shared_ptr<RecoverResponse> readRecover(const std::string& tail)
{
    return std::dynamic_pointer_cast<RecoverResponse>(
        testing::readMessage(R"({"type":"response","response":"recover","sequence":3)" + tail + "}"));
}

TEST(RecoverResponseMessages, AbsentNullAndEmptyLists)
{
    ASSERT_NE(readRecover(""), nullptr);
    EXPECT_FALSE(readRecover("")->messages.has_value());
    EXPECT_FALSE(readRecover(R"(,"messages":null)")->messages.has_value());
    EXPECT_FALSE(readRecover(R"(,"messages":7)")->messages.has_value());
    const auto empty = readRecover(R"(,"messages":[])");
    ASSERT_TRUE(empty->messages.has_value());
    EXPECT_TRUE(empty->messages->empty());
}

TEST(RecoverResponseMessages, UnknownKindLeavesAnEmptySlot)
{
    const auto recover = readRecover(
        R"(,"messages":[{"type":"notification","notification":"not-yet-known","stamp":4},{"type":"gossip","x":1}])");
    ASSERT_TRUE(recover->messages.has_value());
    ASSERT_EQ(recover->messages->size(), 2u);
    ASSERT_NE(recover->messages->at(0), nullptr);
    EXPECT_EQ(recover->messages->at(0)->type, "notification");
    EXPECT_EQ(recover->messages->at(1), nullptr);
}

TEST(RecoverCommandWrite, StampFollowsTheEnvelope)
{
    RecoverCommand command;
    command.command = "recover";
    command.sequence = 2;
    command.stamp = 5;
    EXPECT_EQ(meta::toCompactJson(command), R"({"command":"recover","sequence":2,"stamp":5})");
}

TEST(RecoverCommandRead, MissingOrMistypedStampFails)
{
    const auto read = [](const std::string& json) {
        return failureText([&] {
            meta::JsonTextReader reader(json);
            RecoverCommand command;
            loadJson(reader.archive(), command);
        });
    };
    EXPECT_EQ(read(R"({"command":"recover","sequence":2})"), notFound("stamp"));
    EXPECT_NE(read(R"({"command":"recover","sequence":2,"stamp":"5"})"), "no error");
    EXPECT_EQ(read(R"({"command":"recover","sequence":2,"stamp":5})"), "no error");
}

} // namespace
} // namespace vadiz::signaling
