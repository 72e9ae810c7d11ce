// Free-form JSON values: the kinds are tried in a fixed order (null, integer,
// double, text, object, array), a boolean fits none, and writing renders the
// value as it is held, objects in ascending member order.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

using test::readError;
using test::readRecord;

// The value under "message" of a chat-message command.
JsonValue readMessage(const std::string& json) {
    return readRecord<ChatMessageCommand>(R"({"command":"chat-message","sequence":1,"message":)" + json + "}").message;
}

std::optional<std::string> messageError(const std::string& json) {
    return readError<ChatMessageCommand>(R"({"command":"chat-message","sequence":1,"message":)" + json + "}");
}

std::string writeMessage(const JsonValue& value) {
    ChatMessageCommand command{};
    command.command = "chat-message";
    command.sequence = 1;
    command.message = value;
    const std::string text = meta::toCompactJson(command);
    const std::string prefix = R"({"command":"chat-message","sequence":1,"message":)";
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    return text.substr(prefix.size(), text.size() - prefix.size() - 1);
}

struct KindCase {
    std::string json;
    std::size_t alternative;  // index in JsonValue::Variant
};

class JsonValueKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(JsonValueKindTest, TheFirstFittingKindWins) {
    const JsonValue value = readMessage(GetParam().json);
    EXPECT_EQ(value.value().index(), GetParam().alternative) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(Kinds, JsonValueKindTest,
                         ::testing::Values(KindCase{"null", 0}, KindCase{"0", 1}, KindCase{"-9223372036854775808", 1},
                                           KindCase{"9223372036854775807", 1},
                                           // Beyond the signed range: only a double holds it.
                                           KindCase{"9223372036854775808", 2}, KindCase{"2.5", 2}, KindCase{"1e3", 2},
                                           KindCase{"-0.0", 2}, KindCase{"\"\"", 3}, KindCase{"\"12\"", 3},
                                           KindCase{"{}", 4}, KindCase{R"({"a":null})", 4}, KindCase{"[]", 5},
                                           KindCase{"[{}]", 5}));

TEST(JsonValue, ReadsNestedValues) {
    const JsonValue value = readMessage(R"({"k":[1,2.5,"x",null,{"z":[],"a":-3}],"e":{}})");
    const JsonValue expected = JsonValue::Object{
        {"e", JsonValue::Object{}},
        {"k", JsonValue::Array{1, 2.5, "x", nullptr, JsonValue::Object{{"a", -3}, {"z", JsonValue::Array{}}}}}};
    EXPECT_EQ(value, expected);
}

TEST(JsonValue, BooleansFitNoKind) {
    EXPECT_EQ(messageError("true"), "JSON Parsing failed - no valid variant");
    EXPECT_EQ(messageError("false"), "JSON Parsing failed - no valid variant");
    EXPECT_EQ(messageError("[1,[true]]"), "JSON Parsing failed - no valid variant");
    EXPECT_EQ(messageError(R"({"a":{"b":false}})"), "JSON Parsing failed - no valid variant");
}

// Every alternative fails on a missing key, so the read fails as the variant.
TEST(JsonValue, AMissingKeyFitsNoKind) {
    EXPECT_EQ((readError<ChatMessageCommand>(R"({"command":"chat-message","sequence":1,"participantId":1})")),
              "JSON Parsing failed - no valid variant");
}

TEST(JsonValue, ObjectMembersKeepTheFirstOfTwoEqualNames) {
    EXPECT_EQ(readMessage(R"({"a":1,"a":"2"})"), (JsonValue::Object{{"a", 1}}));
}

TEST(JsonValue, ReadingGoesOnAfterTheValue) {
    const auto command =
        readRecord<ChatMessageCommand>(R"({"command":"chat-message","sequence":1,"message":[[],{}],"participantId":5,"participantType":"GROUP"})");
    EXPECT_EQ(command.participantId, std::optional<std::int64_t>(5));
    EXPECT_EQ(command.participantType, std::optional<ParticipantType>(ParticipantType::GROUP));
}

TEST(JsonValue, WritesWhatItHolds) {
    EXPECT_EQ(writeMessage(nullptr), "null");
    EXPECT_EQ(writeMessage(-42), "-42");
    EXPECT_EQ(writeMessage(std::int64_t{9223372036854775807}), "9223372036854775807");
    EXPECT_EQ(writeMessage(0.5), "0.5");
    EXPECT_EQ(writeMessage(2.0), "2.0");
    EXPECT_EQ(writeMessage("a\"b\\c\n"), R"("a\"b\\c\n")");
    EXPECT_EQ(writeMessage(JsonValue::Object{}), "{}");
    EXPECT_EQ(writeMessage(JsonValue::Array{}), "[]");
    EXPECT_EQ(writeMessage(JsonValue::Object{{"b", 1}, {"a", JsonValue::Array{JsonValue::Object{}, "s"}}, {"A", nullptr}}),
              R"({"A":null,"a":[{},"s"],"b":1})");
}

TEST(JsonValue, RoundTripsThroughText) {
    const JsonValue value = JsonValue::Array{JsonValue::Object{{"x", 1.25}, {"y", JsonValue::Array{nullptr, -1}}}, "text", 0};
    EXPECT_EQ(readMessage(writeMessage(value)), value);
}

TEST(JsonValue, DefaultIsNull) {
    EXPECT_TRUE(JsonValue{}.isNull());
    EXPECT_FALSE(JsonValue{0}.isNull());
}

} // namespace
} // namespace vadiz::signaling
