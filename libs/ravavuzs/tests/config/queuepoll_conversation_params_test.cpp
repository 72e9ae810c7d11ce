#include <cereal/archives/json.hpp>

#include "vadiz/queuepoll_conversation_params.h"

#include <limits>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "queuepoll_test_support.h"
#include "vadiz/meta/json_body.h"
#include "vadiz/meta/struct_cerealization_error.h"

namespace vadiz {
namespace {

using api::lumo::IceServer;
using test::CapturedLog;
using test::compactJson;
using test::encodeQueuepoll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::string kFullJson = compactJson("desktop", "wss://sig.example/ws", "tok-123", "stun:a:3478,stun:b:3478",
                                          "turn:t:3478?transport=udp", "alice", "s3cret");

struct Decoded {
    std::string endpoint;
    std::vector<IceServer> iceServers;
    std::int8_t deviceIdx = -1;
    std::string token;
    std::string clientType;
};

Decoded decode(const EncodedConversationParams& encoded) {
    Decoded d;
    decodeQueuepollConversationParams(encoded, d.endpoint, d.iceServers, d.deviceIdx, d.token, d.clientType);
    return d;
}

TEST(QueuepollConversationParams, CompleteFormGivesEveryField) {
    const auto d = decode(encodeQueuepoll(kFullJson));
    EXPECT_EQ(d.endpoint, "wss://sig.example/ws");
    EXPECT_EQ(d.token, "tok-123");
    EXPECT_EQ(d.clientType, "desktop");
    EXPECT_EQ(d.deviceIdx, 0);
    EXPECT_THAT(d.iceServers,
                ElementsAre(IceServer{std::nullopt, {"stun:a:3478", "stun:b:3478"}, std::nullopt},
                            IceServer{"s3cret", {"turn:t:3478?transport=udp"}, "alice"}));

    const auto usable = usableQueuepollConversationParams(encodeQueuepoll(kFullJson));
    ASSERT_TRUE(usable.has_value());
    EXPECT_EQ(usable->endpoint, d.endpoint);
    EXPECT_EQ(usable->iceServers, d.iceServers);
}

TEST(QueuepollConversationParams, KeysInAnyOrderAndUnknownKeysIgnored) {
    const std::string json =
        R"({"extra":{"nested":[1,2]},"trnp":"p","trnu":"u","trne":"turn:x","stne":"stun:x","tkn":"t","wse":"w","srcp":"c"})";
    const auto d = decode(encodeQueuepoll(json));
    EXPECT_EQ(d.clientType, "c");
    EXPECT_EQ(d.endpoint, "w");
    EXPECT_EQ(d.iceServers.size(), 2u);
}

TEST(QueuepollConversationParams, LineBrokenBase64IsTolerated) {
    auto json = kFullJson;
    json.insert(1, R"("padding":")" + std::string(200, 'x') + R"(",)");
    EncodedConversationParams encoded{test::base64(test::lz4Block(json), true), static_cast<std::int32_t>(json.size())};
    ASSERT_NE(encoded.data.find('\n'), std::string::npos);
    EXPECT_EQ(decode(encoded).token, "tok-123");
}

struct SplitCase {
    const char* stne;
    std::vector<std::string> urls;
};

class QueuepollUrlSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(QueuepollUrlSplit, AdjacentCommasAreOneSeparatorAndBlanksStay) {
    const auto d = decode(encodeQueuepoll(compactJson("c", "w", "t", GetParam().stne, "turn:x", "u", "p")));
    ASSERT_EQ(d.iceServers.size(), 2u);
    EXPECT_EQ(d.iceServers[0].urls, GetParam().urls);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         QueuepollUrlSplit,
                         ::testing::Values(SplitCase{"a", {"a"}},
                                           SplitCase{"a,,b", {"a", "b"}},
                                           SplitCase{",a", {"", "a"}},
                                           SplitCase{"a,", {"a", ""}},
                                           SplitCase{"a, b", {"a", " b"}},
                                           SplitCase{"a,b,,,c", {"a", "b", "c"}}));

TEST(QueuepollConversationParams, MissingStunOrTurnLeavesNoIceServersAndCallerFallsBack) {
    for (const auto& json : {compactJson("c", "w", "t", "", "turn:x", "u", "p"),
                             compactJson("c", "w", "t", "stun:x", "", "u", "p")}) {
        const auto d = decode(encodeQueuepoll(json));
        EXPECT_TRUE(d.iceServers.empty()) << json;
        EXPECT_EQ(d.token, "t");
        EXPECT_FALSE(usableQueuepollConversationParams(encodeQueuepoll(json)).has_value()) << json;
    }
}

TEST(QueuepollConversationParams, EmptyEndpointTokenOrClientTypeMakesCallerFallBack) {
    for (const auto& json : {compactJson("", "w", "t", "s", "r", "u", "p"),
                             compactJson("c", "", "t", "s", "r", "u", "p"),
                             compactJson("c", "w", "", "s", "r", "u", "p")}) {
        EXPECT_NO_THROW(decode(encodeQueuepoll(json)));
        EXPECT_FALSE(usableQueuepollConversationParams(encodeQueuepoll(json)).has_value()) << json;
    }
    EXPECT_FALSE(usableQueuepollConversationParams(std::nullopt).has_value());
}

TEST(QueuepollConversationParams, DeclaredSizeLargerThanContentIsShrunk) {
    auto encoded = encodeQueuepoll(kFullJson);
    encoded.size += 100;
    EXPECT_EQ(decode(encoded).endpoint, "wss://sig.example/ws");
}

// Every bad form is refused with an exception the decoder has logged, the
// outputs stay untouched, and the caller falls back to the REST request.
struct BadCase {
    const char* name;
    EncodedConversationParams encoded;
    const char* error;
    bool structError;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

std::string truncatedBlock() {
    const auto block = test::lz4Block(kFullJson);
    return test::base64(block.substr(0, block.size() / 2));
}

std::string deeplyNested() {
    return std::string(100000, '[') + std::string(100000, ']');
}

std::vector<BadCase> badCases() {
    const auto full = encodeQueuepoll(kFullJson);
    auto flippedBlock = test::lz4Block(kFullJson);
    flippedBlock[0] = static_cast<char>(0xff);
    return {
        {"CharacterOutsideAlphabet", {"QUJD*EVG", 6}, "EVP_DecodeUpdate failed", false},
        {"TruncatedFinalGroup", {full.data.substr(0, full.data.size() - 1), full.size}, "EVP_DecodeFinal failed", false},
        {"TruncatedBlock", {truncatedBlock(), full.size}, "LZ4 decompression failed", false},
        {"CorruptBlock", {test::base64(flippedBlock), full.size}, "LZ4 decompression failed", false},
        {"DeclaredSizeSmallerThanContent", {full.data, full.size - 1}, "LZ4 decompression failed", false},
        {"NegativeSize", {full.data, -1}, "Conversation params size -1 is out of range", false},
        {"SizeBeyondCap",
         {full.data, kMaxQueuepollConversationParamsSize + 1},
         "Conversation params size 262145 is out of range",
         false},
        {"HugeSize",
         {full.data, std::numeric_limits<std::int32_t>::max()},
         "Conversation params size 2147483647 is out of range",
         false},
        {"EncodedTextTooLong",
         {std::string(kMaxQueuepollConversationParamsEncodedLength + 4, 'A'), 100},
         "Conversation params text of 2097156 bytes is too long",
         false},
        {"EmptyText", {"", 10}, "LZ4 decompression failed", false},
        {"NotJson", encodeQueuepoll("not json at all"), "Invalid value. (offset 1)", false},
        {"DeeplyNestedJson", encodeQueuepoll(deeplyNested()), "JSON nested deeper than 128 levels (offset 128)", false},
        {"RiskyNumber",
         encodeQueuepoll(R"({"x":0.0000000000000000e-15,"srcp":"c","wse":"w","tkn":"t","stne":"s","trne":"r","trnu":"u","trnp":"p"})"),
         "Conversation params JSON holds a number that can't be read safely",
         false},
        {"TopLevelArray", encodeQueuepoll("[1,2]"), "JSON Parsing failed - provided NVP (srcp) not found", true},
        {"MissingTrnp",
         encodeQueuepoll(compactJson("c", "w", "t", "s", "r", "u", nullptr)),
         "JSON Parsing failed - provided NVP (trnp) not found",
         true},
        {"MemberNotText",
         encodeQueuepoll(R"({"srcp":"c","wse":"w","tkn":5,"stne":"s","trne":"r","trnu":"u","trnp":"p"})"),
         "rapidjson internal assertion failure: IsString()",
         true},
    };
}

class QueuepollBadForm : public ::testing::TestWithParam<BadCase> {};

TEST_P(QueuepollBadForm, IsRefusedWithLoggedErrorAndNoOutput) {
    const auto& c = GetParam();
    CapturedLog log;
    Decoded d;
    d.deviceIdx = 7;
    try {
        decodeQueuepollConversationParams(c.encoded, d.endpoint, d.iceServers, d.deviceIdx, d.token, d.clientType);
        FAIL() << "no exception";
    } catch (const StructCerealizationError& e) {
        EXPECT_TRUE(c.structError);
        EXPECT_STREQ(e.what(), c.error);
    } catch (const std::exception& e) {
        EXPECT_FALSE(c.structError) << e.what();
        EXPECT_STREQ(e.what(), c.error);
    }
    EXPECT_THAT(log.lines(),
                ElementsAre(std::string("critical|Failed to parse conversation params in queuepoll format: ") + c.error));
    EXPECT_TRUE(d.endpoint.empty());
    EXPECT_TRUE(d.iceServers.empty());
    EXPECT_EQ(d.deviceIdx, 7);
    EXPECT_TRUE(d.token.empty());
    EXPECT_TRUE(d.clientType.empty());

    EXPECT_FALSE(usableQueuepollConversationParams(c.encoded).has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         QueuepollBadForm,
                         ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the JSON object itself ---

QueuePollConversationParams readRecord(const std::string& json, QueuePollConversationParams record = {}) {
    meta::JsonTextReader reader(json);
    loadJson(reader.archive(), record);
    return record;
}

TEST(QueuePollConversationParamsRecord, StartsEmpty) {
    EXPECT_EQ(QueuePollConversationParams{}, (QueuePollConversationParams{"", "", "", "", "", "", ""}));
}

TEST(QueuePollConversationParamsRecord, EveryMemberReadByKeyInAnyOrder) {
    const auto record = readRecord(
        R"({"trnp":"p","x":[{"srcp":"no"}],"trnu":"u","trne":"turn:x","stne":"stun:x","tkn":"t","wse":"w","srcp":"c","n":null})");
    EXPECT_EQ(record, (QueuePollConversationParams{"c", "w", "t", "stun:x", "turn:x", "u", "p"}));
    EXPECT_EQ(readRecord(kFullJson),
              (QueuePollConversationParams{"desktop", "wss://sig.example/ws", "tok-123", "stun:a:3478,stun:b:3478",
                                           "turn:t:3478?transport=udp", "alice", "s3cret"}));
}

TEST(QueuePollConversationParamsRecord, EmptyAndUnicodeTextsAreKept) {
    EXPECT_EQ(readRecord(compactJson("", "", "", "", "", "", "")), QueuePollConversationParams{});
    EXPECT_EQ(readRecord(R"({"srcp":"\u00e9\"q","wse":"","tkn":"","stne":"","trne":"","trnu":"","trnp":""})").srcp,
              "\xc3\xa9\"q");
}

// A member that is missing or not a string stops the read there: the members
// before it keep what was read, the rest keep what they held.
TEST(QueuePollConversationParamsRecord, ReadingStopsAtTheFirstBadMember) {
    const std::vector<std::string> keys = {"srcp", "wse", "tkn", "stne", "trne", "trnu", "trnp"};
    const std::vector<std::string> badValues = {"", "5", "null", "true", "[]", "{}"};
    for (std::size_t bad = 0; bad < keys.size(); ++bad) {
        for (const auto& badValue : badValues) {
            std::string json = "{";
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (i == bad && badValue.empty()) continue;  // left out
                if (json.size() > 1) json += ",";
                json += "\"" + keys[i] + "\":" + (i == bad ? badValue : "\"v" + std::to_string(i) + "\"");
            }
            json += "}";
            SCOPED_TRACE(json);

            QueuePollConversationParams record{"o", "o", "o", "o", "o", "o", "o"};
            meta::JsonTextReader reader(json);
            try {
                loadJson(reader.archive(), record);
                ADD_FAILURE() << "no exception";
            } catch (const StructCerealizationError& e) {
                if (badValue.empty()) {
                    EXPECT_EQ(e.what(), "JSON Parsing failed - provided NVP (" + keys[bad] + ") not found");
                }
            }
            const std::string* fields[] = {&record.srcp, &record.wse,  &record.tkn, &record.stne,
                                           &record.trne, &record.trnu, &record.trnp};
            for (std::size_t i = 0; i < keys.size(); ++i) {
                EXPECT_EQ(*fields[i], i < bad ? "v" + std::to_string(i) : "o") << keys[i];
            }
        }
    }
}

TEST(QueuePollConversationParamsRecord, TokenAsNumberIsRefused) {
    QueuePollConversationParams record;
    meta::JsonTextReader reader(R"({"srcp":"c","wse":"w","tkn":5,"stne":"s","trne":"r","trnu":"u","trnp":"p"})");
    EXPECT_THROW(loadJson(reader.archive(), record), StructCerealizationError);
    EXPECT_EQ(record, (QueuePollConversationParams{"c", "w", "", "", "", "", ""}));
}

}  // namespace
}  // namespace vadiz
