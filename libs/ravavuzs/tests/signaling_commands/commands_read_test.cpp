// Reading commands back: keys in any order, unknown keys ignored, the optional
// rule (absent or unreadable leaves a field empty) and the exact error texts
// of required keys that are missing or of the wrong JSON type.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

using test::notFound;
using test::readError;
using test::readRecord;

const std::string kIsString = "rapidjson internal assertion failure: IsString()";
const std::string kIsBool = "rapidjson internal assertion failure: IsBool()";
const std::string kIsInt64 = "rapidjson internal assertion failure: data_.f.flags & kInt64Flag";
const std::string kIsInt = "rapidjson internal assertion failure: data_.f.flags & kIntFlag";
const std::string kIsNumber = "rapidjson internal assertion failure: IsNumber()";
const std::string kIsArray = "rapidjson internal assertion failure: IsArray()";
const std::string kIsObject = "rapidjson internal assertion failure: IsObject()";
const std::string kNotAMap = "JSON Parsing error - not a map";
const std::string kNoValidVariant = "JSON Parsing failed - no valid variant";

struct ErrorCase {
    std::string name;
    std::function<std::optional<std::string>()> read;
    std::string expected;
};

template <class T>
ErrorCase errorCase(std::string name, std::string text, std::string expected) {
    return ErrorCase{std::move(name), [text] { return readError<T>(text); }, std::move(expected)};
}

class CommandReadErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandReadErrorTest, FailsWithTheJsonLibrarysText) {
    const auto error = GetParam().read();
    ASSERT_TRUE(error.has_value()) << "read without error";
    EXPECT_EQ(*error, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    RequiredKeys, CommandReadErrorTest,
    ::testing::Values(
        errorCase<AddParticipantCommand>("MissingTtChat",
                                         R"({"command":"add-participant","sequence":1,"externalIds":[],"showChatHistory":true})",
                                         notFound("ttChat")),
        errorCase<HangupCommand>("MissingCommand", R"({"sequence":1,"reason":"BUSY"})", notFound("command")),
        errorCase<HangupCommand>("MissingSequence", R"({"command":"hangup","reason":"BUSY"})", notFound("sequence")),
        errorCase<HangupCommand>("MissingReason", R"({"command":"hangup","sequence":1})", notFound("reason")),
        errorCase<HangupCommand>("CommandNotAString", R"({"command":5,"sequence":1,"reason":"BUSY"})", kIsString),
        errorCase<HangupCommand>("SequenceAText", R"({"command":"hangup","sequence":"1","reason":"BUSY"})", kIsInt64),
        errorCase<HangupCommand>("SequenceFractional", R"({"command":"hangup","sequence":1.5,"reason":"BUSY"})", kIsInt64),
        errorCase<HangupCommand>("SequenceBeyondInt64",
                                 R"({"command":"hangup","sequence":9223372036854775808,"reason":"BUSY"})", kIsInt64),
        errorCase<HangupCommand>("ReasonNotAString", R"({"command":"hangup","sequence":1,"reason":6})", kIsString),
        errorCase<AddParticipantCommand>("BooleanAsNumber",
                                         R"({"command":"add-participant","sequence":1,"externalIds":[],"showChatHistory":1,"ttChat":true})",
                                         kIsBool),
        errorCase<AddParticipantCommand>("ListAsText",
                                         R"({"command":"add-participant","sequence":1,"externalIds":"a","showChatHistory":true,"ttChat":true})",
                                         kIsArray),
        errorCase<AddParticipantCommand>("ListOfNumbers",
                                         R"({"command":"add-participant","sequence":1,"externalIds":[1],"showChatHistory":true,"ttChat":true})",
                                         kIsString),
        errorCase<RemoveParticipantCommand>("ParticipantTypeAsNumber",
                                            R"({"command":"remove-participant","sequence":1,"participantId":1,"participantType":2})",
                                            kIsString),
        errorCase<ChangeMediaSettingsCommand>("MediaSettingsAsNumber",
                                              R"({"command":"change-media-settings","sequence":1,"mediaSettings":5})", kIsObject),
        errorCase<CustomDataCommand>("NetworkFiguresWithoutLoss",
                                     R"({"command":"custom-data","sequence":1,"data":{"sdk":{"rtt":1}}})", notFound("loss")),
        errorCase<CustomDataCommand>("NetworkFiguresAsArray", R"({"command":"custom-data","sequence":1,"data":{"sdk":[]}})",
                                     notFound("rtt")),
        errorCase<CustomDataCommand>("RttAsText", R"({"command":"custom-data","sequence":1,"data":{"sdk":{"rtt":"1","loss":0}}})",
                                     kIsNumber),
        errorCase<CustomDataCommand>("MissingPayload", R"({"command":"custom-data","sequence":1})", notFound("data")),
        errorCase<TransmitDataCommand>("DataIsBoolean",
                                       R"({"command":"transmit-data","sequence":1,"participantId":1,"participantType":"USER","data":true})",
                                       kNoValidVariant),
        errorCase<TransmitDataCommand>("MissingData",
                                       R"({"command":"transmit-data","sequence":1,"participantId":1,"participantType":"USER"})",
                                       notFound("data")),
        errorCase<UpdateDisplayLayoutCommand>("LayoutsAsArray", R"({"command":"update-display-layout","sequence":1,"layouts":[]})",
                                              kNotAMap),
        errorCase<UpdateDisplayLayoutCommand>("LayoutAsNumber",
                                              R"({"command":"update-display-layout","sequence":1,"layouts":{"a":1}})", kIsString),
        errorCase<UpdateDisplayLayoutCommand>("LayoutsAsText", R"({"command":"update-display-layout","sequence":1,"layouts":"a"})",
                                              kIsObject),
        errorCase<ChangeParticipantStateCommand>("StateValueAsNumber",
                                                 R"({"command":"change-participant-state","sequence":1,"participantState":{"state":{"hand":1}}})",
                                                 kIsString),
        errorCase<ChangeParticipantStateCommand>("StateAsArray",
                                                 R"({"command":"change-participant-state","sequence":1,"participantState":{"state":[]}})",
                                                 kNotAMap),
        errorCase<ChangeParticipantStateCommand>("MissingParticipantState",
                                                 R"({"command":"change-participant-state","sequence":1})",
                                                 notFound("participantState")),
        errorCase<GrantRolesCommand>("RoleAsNumber",
                                     R"({"command":"grant-roles","sequence":1,"participantId":"u1","roles":["ADMIN",2],"revoke":false})",
                                     kIsString),
        errorCase<GrantRolesCommand>("ParticipantIdAsNumber",
                                     R"({"command":"grant-roles","sequence":1,"participantId":1,"roles":[],"revoke":false})", kIsString),
        errorCase<RecordSetRoleCommand>("ParticipantIdAsText",
                                        R"({"command":"record-set-role","sequence":1,"participantType":"USER","participantId":"1"})",
                                        kIsInt64),
        errorCase<RequestASRCommand2>("StartMissing", R"({"command":"request-asr","sequence":1})", notFound("start")),
        errorCase<ChatMessageCommand>("MessageMissing", R"({"command":"chat-message","sequence":1})", notFound("message"))),
    [](const auto& info) { return info.param.name; });

TEST(CommandRead, KeyOrderDoesNotMatterAndUnknownKeysAreIgnored) {
    const auto hangup = readRecord<HangupCommand>(R"({"sequence":2,"reason":"BUSY","command":"hangup"})");
    EXPECT_EQ(hangup, (HangupCommand{{"hangup", 2}, HangupReason::BUSY}));

    const auto remove = readRecord<RemoveParticipantCommand>(
        R"({"extra":{"nested":[1,2]},"ban":false,"participantType":"GROUP","participantId":-7,"sequence":3,"command":"remove-participant"})");
    EXPECT_EQ(remove, (RemoveParticipantCommand{{"remove-participant", 3}, -7, ParticipantType::GROUP, false}));
}

TEST(CommandRead, UnknownEnumerationTextsReadAsUnknown) {
    EXPECT_EQ(readRecord<HangupCommand>(R"({"command":"hangup","sequence":1,"reason":"hungup"})").reason, HangupReason::UNKNOWN);
    EXPECT_EQ(readRecord<HangupCommand>(R"({"command":"hangup","sequence":1,"reason":"UNKNOWN"})").reason, HangupReason::UNKNOWN);
    const auto remove = readRecord<RemoveParticipantCommand>(
        R"({"command":"remove-participant","sequence":1,"participantId":1,"participantType":"user"})");
    EXPECT_EQ(remove.participantType, ParticipantType::UNKNOWN);

    // An optional enumeration with an unknown text is a present UNKNOWN, not empty.
    const auto start = readRecord<RecordStartCommand>(R"({"command":"record-start","sequence":1,"privacy":"public"})");
    ASSERT_TRUE(start.privacy.has_value());
    EXPECT_EQ(*start.privacy, MoviePrivacy::UNKNOWN);
}

TEST(CommandRead, OptionalFieldsOfTheWrongKindAreLeftEmpty) {
    const auto start = readRecord<RecordStartCommand>(
        R"({"command":"record-start","sequence":1,"movieId":"1","name":2,"desc":null,"privacy":7,"stream":"yes","groupId":1.5,"albumId":3,"roomId":[]})");
    RecordStartCommand nothing{};
    nothing.command = "record-start";
    nothing.sequence = 1;
    EXPECT_EQ(start, nothing);

    const auto remove = readRecord<RemoveParticipantCommand>(
        R"({"command":"remove-participant","sequence":1,"participantId":1,"participantType":"USER","ban":"true"})");
    EXPECT_FALSE(remove.ban.has_value());

    const auto history = readRecord<ChatHistoryCommand>(R"({"command":"chat-history","sequence":1,"offset":1.5,"count":3000000000})");
    EXPECT_FALSE(history.offset.has_value());
    EXPECT_FALSE(history.count.has_value());
}

TEST(CommandRead, DeviceIndexKeepsItsLowEightBits) {
    const auto read = [](const std::string& deviceIdx) {
        return readRecord<TransmitDataCommand>(
                   R"({"command":"transmit-data","sequence":1,"participantId":1,"participantType":"USER","deviceIdx":)" + deviceIdx +
                   R"(,"data":null})")
            .deviceIdx;
    };
    EXPECT_EQ(read("300"), std::optional<std::int8_t>(44));
    EXPECT_EQ(read("-1"), std::optional<std::int8_t>(-1));
    EXPECT_EQ(read("3"), std::optional<std::int8_t>(3));
    EXPECT_EQ(read("\"3\""), std::nullopt);
    EXPECT_EQ(read("4294967296"), std::nullopt);  // beyond the 32-bit range
}

TEST(CommandRead, RecordsWhoseMembersAreAllOptionalNeverFailOnTheirMembers) {
    const auto media = readRecord<ChangeMediaSettingsCommand>(R"({"command":"change-media-settings","sequence":1,"mediaSettings":[]})");
    EXPECT_EQ(media.mediaSettings, MediaSettings{});

    const auto mistyped = readRecord<ChangeMediaSettingsCommand>(
        R"({"command":"change-media-settings","sequence":1,"mediaSettings":{"isAudioEnabled":1,"isVideoEnabled":true,"audioBitrateBps":"x","videoBitrateBps":64000}})");
    MediaSettings expected;
    expected.isVideoEnabled = true;
    expected.videoBitrateBps = 64000;
    EXPECT_EQ(mistyped.mediaSettings, expected);

    const auto asArray = readRecord<AllocateConsumerCommand>(R"({"command":"allocate-consumer","sequence":1,"description":"d","capabilities":[]})");
    EXPECT_EQ(asArray.capabilities, std::optional<Capabilities>(Capabilities{}));

    const auto asNumber = readRecord<AllocateConsumerCommand>(R"({"command":"allocate-consumer","sequence":1,"description":"d","capabilities":5})");
    EXPECT_FALSE(asNumber.capabilities.has_value());

    const auto mistypedCapability = readRecord<AllocateConsumerCommand>(
        R"({"command":"allocate-consumer","sequence":1,"description":"d","capabilities":{"maxH264Decoders":"2","red":true}})");
    Capabilities capabilities;
    capabilities.red = true;
    EXPECT_EQ(mistypedCapability.capabilities, std::optional<Capabilities>(capabilities));
}

TEST(CommandRead, NetworkFiguresAreOptionalButCompleteWhenPresent) {
    const auto scalar = readRecord<CustomDataCommand>(R"({"command":"custom-data","sequence":1,"data":{"sdk":5}})");
    EXPECT_FALSE(scalar.data.sdk.has_value());

    const auto integers = readRecord<CustomDataCommand>(R"({"command":"custom-data","sequence":1,"data":{"sdk":{"loss":0,"rtt":120}}})");
    ASSERT_TRUE(integers.data.sdk.has_value());
    EXPECT_FLOAT_EQ(integers.data.sdk->rtt, 120.f);
    EXPECT_FLOAT_EQ(integers.data.sdk->loss, 0.f);
}

TEST(CommandRead, MapsKeepTheFirstOfTwoEqualNames) {
    const auto layout = readRecord<UpdateDisplayLayoutCommand>(
        R"({"command":"update-display-layout","sequence":1,"layouts":{"b":"2","a":"1","b":"3"}})");
    EXPECT_EQ(layout.layouts, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

    const auto state = readRecord<ChangeParticipantStateCommand>(
        R"({"command":"change-participant-state","sequence":1,"participantState":{"state":{}}})");
    EXPECT_TRUE(state.participantState.state.empty());
    EXPECT_FALSE(state.participantId.has_value());
}

TEST(CommandRead, MuteStates) {
    const auto read = [](const std::string& muteStates) {
        return readRecord<MuteParticipantCommand>(R"({"command":"mute-participant","sequence":1,"muteStates":)" + muteStates + "}")
            .muteStates;
    };
    using States = std::map<MediaType, MuteState>;
    EXPECT_EQ(read(R"({"VIDEO":"MUTE","AUDIO":"UNMUTE"})"),
              std::optional<States>(States{{MediaType::AUDIO, MuteState::UNMUTE}, {MediaType::VIDEO, MuteState::MUTE}}));
    // Unknown media names collapse into the first of them under UNKNOWN;
    // unknown state texts read as UNKNOWN.
    EXPECT_EQ(read(R"({"MIC":"MUTE","CAM":"UNMUTE","AUDIO":"mute"})"),
              std::optional<States>(States{{MediaType::UNKNOWN, MuteState::MUTE}, {MediaType::AUDIO, MuteState::UNKNOWN}}));
    EXPECT_EQ(read(R"({"AUDIO":"MUTE","AUDIO":"UNMUTE"})"), std::optional<States>(States{{MediaType::AUDIO, MuteState::MUTE}}));
    EXPECT_EQ(read("{}"), std::optional<States>(States{}));
    EXPECT_EQ(read("[]"), std::nullopt);
    EXPECT_EQ(read(R"({"AUDIO":2})"), std::nullopt);
    EXPECT_EQ(read("\"MUTE\""), std::nullopt);
}

TEST(CommandRead, RequestedMediaFailsAsAWholeButRolesFailTheCommand) {
    const auto mute = readRecord<MuteParticipantCommand>(
        R"({"command":"mute-participant","sequence":1,"requestedMedia":["AUDIO",5],"roomId":4})");
    EXPECT_FALSE(mute.requestedMedia.has_value());
    EXPECT_EQ(mute.roomId, std::optional<std::int64_t>(4));

    const auto roles = readRecord<EnableFeatureForRolesCommand>(
        R"({"command":"enable-feature-for-roles","sequence":1,"feature":"asr","roles":["ADMIN","OWNER"]})");
    EXPECT_EQ(roles.feature, Feature::UNKNOWN);
    EXPECT_EQ(roles.roles, (std::vector<ParticipantRole>{ParticipantRole::ADMIN, ParticipantRole::UNKNOWN}));
}

TEST(CommandRead, MalformedTextIsRefusedBeforeReading) {
    EXPECT_THROW(readRecord<HangupCommand>(R"({"command":"hangup","sequence":1,"reason":"BUSY")"), cereal::Exception);
    EXPECT_THROW(readRecord<HangupCommand>(""), cereal::Exception);
    EXPECT_THROW(readRecord<TransmitDataCommand>(std::string(100000, '[') + std::string(100000, ']')), cereal::Exception);
}

} // namespace
} // namespace vadiz::signaling
