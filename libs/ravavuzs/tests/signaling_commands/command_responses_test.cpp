// The responses that answer our commands with data, read from the texts the
// server sends, and the messages embedded in "recover".

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/message_deserializer_registry.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {
namespace {

using test::notFound;
using test::readError;
using test::readRecord;

std::string response(const std::string& name, const std::string& ownKeys) {
    return R"({"type":"response","response":")" + name + R"(","sequence":7,"stamp":99)" + (ownKeys.empty() ? "" : ",") + ownKeys + "}";
}

// Reads a whole message through the registry, as the dispatcher does.
std::shared_ptr<Message> deserialize(const std::string& text) {
    meta::JsonTextReader reader(text);
    auto& registry = MessageDeserializerRegistry::instance();
    meta::JsonInputArchive& ar = reader.archive();
    std::string type;
    std::string name;
    meta::readField(ar, "type", type);
    meta::readField(ar, type.c_str(), name);
    return registry.find(messageCategoryFromText(type), name)->deserialize(ar);
}

TEST(RecordStartResponse, ReadsTheMovieId) {
    const auto read = readRecord<RecordStartResponse>(response("record-start", R"("recordMovieId":5)"));
    EXPECT_EQ(read.recordMovieId, 5);
    EXPECT_EQ(read.sequence, std::optional<std::int64_t>(7));
    EXPECT_EQ(read.stamp, std::optional<std::int64_t>(99));
    EXPECT_EQ(read.response, "record-start");
    EXPECT_EQ(read.type, "response");
}

TEST(RecordStartResponse, TheMovieIdIsRequired) {
    EXPECT_EQ(readError<RecordStartResponse>(response("record-start", "")), notFound("recordMovieId"));
    const std::string int64Error = "rapidjson internal assertion failure: data_.f.flags & kInt64Flag";
    EXPECT_EQ(readError<RecordStartResponse>(response("record-start", R"("recordMovieId":"5")")), int64Error);
    EXPECT_EQ(readError<RecordStartResponse>(response("record-start", R"("recordMovieId":null)")), int64Error);
    EXPECT_EQ(readError<RecordStartResponse>(response("record-start", R"("recordMovieId":12.5)")), int64Error);
}

TEST(RecordGetStatusResponse, EveryKeyIsOptional) {
    RecordGetStatusResponse none = readRecord<RecordGetStatusResponse>(response("record-get-status", ""));
    EXPECT_FALSE(none.recordMovieId || none.recordMoviePreviewUrl || none.recordStartTime);

    for (const char* bad : {R"("recordMovieId":"5")", R"("recordMovieId":null)", R"("recordMovieId":12.5)"}) {
        EXPECT_FALSE(readRecord<RecordGetStatusResponse>(response("record-get-status", bad)).recordMovieId) << bad;
    }

    const auto all = readRecord<RecordGetStatusResponse>(
        response("record-get-status", R"("recordStartTime":1700000000000,"recordMoviePreviewUrl":"https://x/y","recordMovieId":5)"));
    EXPECT_EQ(all.recordMovieId, std::optional<std::int64_t>(5));
    EXPECT_EQ(all.recordMoviePreviewUrl, std::optional<std::string>("https://x/y"));
    EXPECT_EQ(all.recordStartTime, std::optional<std::int64_t>(1700000000000));
}

TEST(UpdateDisplayLayoutResponse, ErrorCodesByParticipant) {
    using Codes = std::map<std::string, std::int32_t>;
    const auto read = [](const std::string& codes) {
        return readRecord<UpdateDisplayLayoutResponse>(response("update-display-layout", R"("errorCodeByParticipantId":)" + codes))
            .errorCodeByParticipantId;
    };
    EXPECT_EQ(read(R"({"u2":3,"u1":-4})"), std::optional<Codes>(Codes{{"u1", -4}, {"u2", 3}}));
    EXPECT_EQ(read(R"({"a":1,"a":2})"), std::optional<Codes>(Codes{{"a", 1}}));
    EXPECT_EQ(read("{}"), std::optional<Codes>(Codes{}));
    // Any failure leaves the whole map empty and the response is accepted.
    EXPECT_EQ(read("[]"), std::nullopt);
    EXPECT_EQ(read(R"({"a":1,"b":"x"})"), std::nullopt);
    EXPECT_EQ(read(R"({"a":3000000000})"), std::nullopt);
    EXPECT_EQ(read("7"), std::nullopt);
}

TEST(AddParticipantResponse, ReadsParticipantRecords) {
    const auto read = readRecord<AddParticipantResponse>(response(
        "add-participant",
        R"("participants":[{"id":42,"idType":"USER","deviceIdx":2,"state":"CALLED","mediaSettings":{"isAudioEnabled":true}},{"state":"ACCEPTED","mediaSettings":[]}])"));
    ASSERT_TRUE(read.participants.has_value());
    ASSERT_EQ(read.participants->size(), 2u);
    const Participant& first = (*read.participants)[0];
    EXPECT_EQ(first.id, std::optional<std::int64_t>(42));
    EXPECT_EQ(first.idType, std::optional<ParticipantType>(ParticipantType::USER));
    EXPECT_EQ(first.deviceIdx, std::optional<std::int8_t>(2));
    EXPECT_EQ(first.state, ParticipantCallState::CALLED);
    EXPECT_EQ(first.mediaSettings.isAudioEnabled, std::optional<bool>(true));
    EXPECT_EQ((*read.participants)[1].state, ParticipantCallState::ACCEPTED);
}

TEST(AddParticipantResponse, AListOfTheWrongKindIsLeftEmpty) {
    EXPECT_FALSE(readRecord<AddParticipantResponse>(response("add-participant", R"("participants":"x")")).participants);
    EXPECT_FALSE(readRecord<AddParticipantResponse>(response("add-participant", R"("participants":[5])")).participants);
    EXPECT_FALSE(readRecord<AddParticipantResponse>(response("add-participant", "")).participants);
}

TEST(AddParticipantResponse, AnIncompleteParticipantFailsTheResponse) {
    const auto empty = readError<AddParticipantResponse>(response("add-participant", R"("participants":[[]])"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->rfind(test::kNotFoundPrefix, 0), 0u) << *empty;

    const auto noMedia = readError<AddParticipantResponse>(response("add-participant", R"("participants":[{"state":"CALLED"}])"));
    EXPECT_EQ(noMedia, notFound("mediaSettings"));
}

TEST(ChatHistoryResponse, ReadsEntries) {
    const auto read = readRecord<ChatHistoryResponse>(response(
        "chat-history",
        R"("messages":[{"stamp":1,"participantId":42,"participantType":"USER","direct":false,"message":"hi"},)"
        R"({"message":{"t":[1]},"direct":true,"participantType":"GROUP","participantId":7,"stamp":2}])"));
    const std::vector<ChatHistoryEntry> expected = {
        {1, 42, ParticipantType::USER, false, "hi"},
        {2, 7, ParticipantType::GROUP, true, JsonValue::Object{{"t", JsonValue::Array{1}}}}};
    EXPECT_EQ(read.messages, std::optional<std::vector<ChatHistoryEntry>>(expected));
}

TEST(ChatHistoryResponse, AListOfTheWrongKindIsLeftEmpty) {
    EXPECT_FALSE(readRecord<ChatHistoryResponse>(response("chat-history", R"("messages":{})")).messages);
    EXPECT_FALSE(readRecord<ChatHistoryResponse>(response("chat-history", R"("messages":[1])")).messages);
    EXPECT_EQ(readRecord<ChatHistoryResponse>(response("chat-history", R"("messages":[])")).messages,
              std::optional<std::vector<ChatHistoryEntry>>(std::vector<ChatHistoryEntry>{}));
}

TEST(ChatHistoryResponse, AnIncompleteEntryFailsTheResponse) {
    EXPECT_EQ(readError<ChatHistoryResponse>(response(
                  "chat-history",
                  R"("messages":[{"stamp":1,"participantId":42,"participantType":"USER","direct":false,"message":"hi"},)"
                  R"({"stamp":2,"participantId":42,"participantType":"USER","message":"no direct"}])")),
              notFound("direct"));
    EXPECT_EQ(readError<ChatHistoryResponse>(response(
                  "chat-history", R"("messages":[{"stamp":1,"participantId":42,"participantType":"USER","direct":false,"message":true}])")),
              "JSON Parsing failed - no valid variant");
    EXPECT_EQ(readError<ChatHistoryResponse>(response("chat-history", R"("messages":[[]])")), notFound("stamp"));
}

TEST(CommandResponses, ReadBackWhatTheyWrite) {
    RecordGetStatusResponse status;
    status.type = "response";
    status.response = "record-get-status";
    status.sequence = 3;
    status.recordMoviePreviewUrl = "u";
    const std::string text = meta::toCompactJson(status);
    EXPECT_EQ(text, R"({"type":"response","sequence":3,"response":"record-get-status","recordMoviePreviewUrl":"u"})");
    EXPECT_EQ(readRecord<RecordGetStatusResponse>(text), status);

    ChatHistoryResponse history;
    history.type = "response";
    history.response = "chat-history";
    history.messages = std::vector<ChatHistoryEntry>{{5, 6, ParticipantType::USER, true, JsonValue::Array{nullptr}}};
    EXPECT_EQ(readRecord<ChatHistoryResponse>(meta::toCompactJson(history)), history);

    UpdateDisplayLayoutResponse layout;
    layout.errorCodeByParticipantId = std::map<std::string, std::int32_t>{{"b", 2}, {"a", 1}};
    EXPECT_EQ(meta::toCompactJson(layout), R"({"type":"","response":"","errorCodeByParticipantId":{"a":1,"b":2}})");
    EXPECT_EQ(readRecord<UpdateDisplayLayoutResponse>(meta::toCompactJson(layout)), layout);

    RecordStartResponse start;
    start.recordMovieId = -1;
    EXPECT_EQ(readRecord<RecordStartResponse>(meta::toCompactJson(start)), start);
}

TEST(AddParticipantResponse, ReadsBackWhatItWrites) {
    AddParticipantResponse added;
    added.type = "response";
    added.response = "add-participant";
    added.sequence = 4;
    Participant participant;
    participant.id = 42;
    participant.idType = ParticipantType::USER;
    participant.state = ParticipantCallState::CALLED;
    participant.mediaSettings.isAudioEnabled = true;
    added.participants = std::vector<Participant>{participant};
    const std::string text = meta::toCompactJson(added);
    EXPECT_EQ(text, R"({"type":"response","sequence":4,"response":"add-participant","participants":[{"id":42,"idType":"USER",)"
                    R"("state":"CALLED","mediaSettings":{"isAudioEnabled":true}}]})");
    EXPECT_EQ(readRecord<AddParticipantResponse>(text), added);

    AddParticipantResponse other = added;
    other.participants->front().deviceIdx = 1;
    EXPECT_NE(other, added);
}

// The one response among the moderation commands' answers with a key of its own.
TEST(CreateDumpsResponse, TheCorrelationIdIsOptional) {
    const auto read = [](const std::string& ownKeys) {
        const auto message = std::dynamic_pointer_cast<CreateDumpsResponse>(deserialize(response("collect-debug-dump", ownKeys)));
        EXPECT_TRUE(message);
        return message ? message->correlationId : std::optional<std::string>("not read");
    };
    EXPECT_EQ(read(""), std::nullopt);
    EXPECT_EQ(read(R"("correlationId":null)"), std::nullopt);
    EXPECT_EQ(read(R"("correlationId":17)"), std::nullopt);
    EXPECT_EQ(read(R"("correlationId":"c-17")"), std::optional<std::string>("c-17"));
}

TEST(CommandResponses, TheRegistryReadsThemIntoTheirClasses) {
    const auto start = std::dynamic_pointer_cast<RecordStartResponse>(deserialize(response("record-start", R"("recordMovieId":5)")));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->recordMovieId, 5);
    EXPECT_TRUE(std::dynamic_pointer_cast<AddParticipantResponse>(deserialize(response("add-participant", ""))));
    EXPECT_TRUE(std::dynamic_pointer_cast<UpdateDisplayLayoutResponse>(deserialize(response("update-display-layout", ""))));
    EXPECT_TRUE(std::dynamic_pointer_cast<RecordGetStatusResponse>(deserialize(response("record-get-status", ""))));
    EXPECT_TRUE(std::dynamic_pointer_cast<ChatHistoryResponse>(deserialize(response("chat-history", ""))));
}

TEST(EmbeddedMessages, AFailedElementStaysEmptyAndTheOthersAreRead) {
    meta::JsonTextReader reader(
        R"({"messages":[)"
        R"({"type":"command","command":"x"},)"
        R"({"type":"response","response":"record-start","sequence":3,"recordMovieId":7},)"
        R"(5,"text",true,null,[],)"
        R"({"type":"response","response":"record-start","recordMovieId":{"deep":[1,{"x":2}]}},)"
        R"({"type":"notification","notification":"no-such-notification","stamp":4}],"after":1})");
    std::optional<std::vector<std::shared_ptr<Message>>> messages;
    meta::readField(reader.archive(), "messages", messages);
    ASSERT_TRUE(messages.has_value());
    ASSERT_EQ(messages->size(), 9u);

    EXPECT_FALSE((*messages)[0]);
    const auto start = std::dynamic_pointer_cast<RecordStartResponse>((*messages)[1]);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->recordMovieId, 7);
    EXPECT_EQ(start->sequence, std::optional<std::int64_t>(3));
    for (std::size_t i = 2; i < 8; ++i) EXPECT_FALSE((*messages)[i]) << i;
    const auto generic = (*messages)[8];
    ASSERT_TRUE(generic);
    const auto* notification = dynamic_cast<const Notification*>(generic.get());
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->notification, "no-such-notification");
    EXPECT_EQ(notification->stamp, std::optional<std::int64_t>(4));

    // The archive is back at the level of the list.
    std::int64_t after = 0;
    meta::readField(reader.archive(), "after", after);
    EXPECT_EQ(after, 1);
}

TEST(EmbeddedMessages, RecoverResponseKeepsTheValidMessage) {
    const auto recover = std::dynamic_pointer_cast<RecoverResponse>(deserialize(
        R"({"type":"response","response":"recover","messages":[)"
        R"({"type":"command"},{"type":"response","response":"record-start","recordMovieId":8}]})"));
    ASSERT_TRUE(recover);
    ASSERT_TRUE(recover->messages.has_value());
    ASSERT_EQ(recover->messages->size(), 2u);
    EXPECT_FALSE((*recover->messages)[0]);
    const auto start = std::dynamic_pointer_cast<RecordStartResponse>((*recover->messages)[1]);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->recordMovieId, 8);
}

} // namespace
} // namespace vadiz::signaling
