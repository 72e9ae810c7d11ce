// Reading commands back: keys in any order, unknown keys ignored, the optional
// rule (absent or unreadable leaves a field empty) and the exact error texts
// of required keys that are missing or of the wrong JSON type.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/basic_movie_info.h"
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
                                       kNoValidVariant),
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
        errorCase<ChatMessageCommand>("MessageMissing", R"({"command":"chat-message","sequence":1})", kNoValidVariant)),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    ModerationAndRoomKeys, CommandReadErrorTest,
    ::testing::Values(
        errorCase<PinParticipantCommand>("PinWithoutUnpin", R"({"command":"pin-participant","sequence":1,"participantId":"u1"})",
                                         notFound("unpin")),
        errorCase<PinParticipantCommand>("PinParticipantAsNumber",
                                         R"({"command":"pin-participant","sequence":1,"participantId":1,"unpin":false})", kIsString),
        errorCase<UpdateMediaModifiersCommand>("ModifiersMissing", R"({"command":"update-media-modifiers","sequence":1})",
                                               notFound("mediaModifiers")),
        errorCase<UpdateMediaModifiersCommand>("ModifiersAsText",
                                               R"({"command":"update-media-modifiers","sequence":1,"mediaModifiers":"on"})", kIsObject),
        errorCase<ChangeOptionsCommand>("OptionsMissing", R"({"command":"change-options","sequence":1})", notFound("options")),
        errorCase<ChangeOptionsCommand>("OptionsAsEmptyArray", R"({"command":"change-options","sequence":1,"options":[]})", kNotAMap),
        errorCase<ChangeOptionsCommand>("OptionsAsArray", R"({"command":"change-options","sequence":1,"options":[{"ASR":true}]})",
                                        kNotAMap),
        errorCase<ChangeOptionsCommand>("OptionAsNumber", R"({"command":"change-options","sequence":1,"options":{"ASR":1}})", kIsBool),
        errorCase<ChangeOptionsCommand>("OptionsAsText", R"({"command":"change-options","sequence":1,"options":"ASR"})", kIsObject),
        errorCase<ChangeOptionsCommand>("OptionsAsNull", R"({"command":"change-options","sequence":1,"options":null})", kIsObject),
        errorCase<FeedbackCommand>("FeedbackWithoutKey", R"({"command":"feedback","sequence":1})", notFound("key")),
        errorCase<AddMovieCommand>("AddMovieWithoutGain",
                                   R"({"command":"add-movie","sequence":1,"movieId":1,"metadata":{"title":"t"}})", notFound("gain")),
        errorCase<AddMovieCommand>("AddMovieGainAsText",
                                   R"({"command":"add-movie","sequence":1,"movieId":1,"gain":"1","metadata":{"title":"t"}})", kIsNumber),
        errorCase<AddMovieCommand>("AddMovieWithoutTitle",
                                   R"({"command":"add-movie","sequence":1,"movieId":1,"gain":1,"metadata":{}})", notFound("title")),
        errorCase<AddMovieCommand>("ThumbnailWithoutHeight",
                                   R"({"command":"add-movie","sequence":1,"movieId":1,"gain":1,)"
                                   R"("metadata":{"title":"t","thumbnails":[{"url":"u","width":1}]}})",
                                   notFound("height")),
        errorCase<AddMovieCommand>("MovieIdFractional",
                                   R"({"command":"add-movie","sequence":1,"movieId":1.5,"gain":1,"metadata":{"title":"t"}})", kIsInt64),
        errorCase<RemoveMovieCommand>("RemoveMovieWithoutId", R"({"command":"remove-movie","sequence":1})", notFound("movieId")),
        errorCase<UpdateMovieCommand>("UpdateMovieIdAsText", R"({"command":"update-movie","sequence":1,"movieId":"5"})", kIsInt64),
        errorCase<CreateDumpsCommand>("DumpWithoutDuration", R"({"command":"collect-debug-dump","sequence":1})",
                                      notFound("durationSeconds")),
        errorCase<RecoverCommand>("RecoverWithoutStamp", R"({"command":"recover","sequence":1})", notFound("stamp")),
        errorCase<GetWaitingHallCommand>("FromIdEmptyObject", R"({"command":"get-waiting-hall","sequence":1,"fromId":{}})",
                                         notFound("addedTs")),
        errorCase<GetWaitingHallCommand>("FromIdArray", R"({"command":"get-waiting-hall","sequence":1,"fromId":[]})",
                                         notFound("addedTs")),
        errorCase<GetWaitingHallCommand>("FromIdWithoutId", R"({"command":"get-waiting-hall","sequence":1,"fromId":{"addedTs":1}})",
                                         notFound("id")),
        errorCase<GetParticipantListChunk>("ListTypeMissing", R"({"command":"get-participant-list-chunk","sequence":1,"count":1})",
                                           notFound("listType")),
        errorCase<GetParticipantListChunk>("ListTypeAsNumber",
                                           R"({"command":"get-participant-list-chunk","sequence":1,"listType":1,"count":1})", kIsString),
        errorCase<GetParticipantListChunk>("CountMissing",
                                           R"({"command":"get-participant-list-chunk","sequence":1,"listType":"GRID"})", notFound("count")),
        errorCase<GetParticipants>("ExternalIdWithoutType",
                                   R"({"command":"get-participants","sequence":1,"externalIds":[{"id":"e"}]})", notFound("type")),
        errorCase<GetParticipants>("ExternalIdTypeAsNumber",
                                   R"({"command":"get-participants","sequence":1,"externalIds":[{"id":"e","type":3}]})", kIsString),
        errorCase<UpdateRoomsCommand>("RoomsMissing", R"({"command":"update-rooms","sequence":1})", notFound("rooms")),
        errorCase<UpdateRoomsCommand>("RoomsAsObject", R"({"command":"update-rooms","sequence":1,"rooms":{}})", kIsArray),
        errorCase<ActivateRoomsCommand>("RoomIdsMissing", R"({"command":"activate-rooms","sequence":1})", notFound("roomIds")),
        errorCase<ActivateRoomsCommand>("RoomIdAsText", R"({"command":"activate-rooms","sequence":1,"roomIds":[1,"2"]})", kIsInt64),
        errorCase<ActivateRoomsCommand>("RoomIdsAsObject", R"({"command":"activate-rooms","sequence":1,"roomIds":{}})", kIsArray),
        errorCase<RemoveRoomsCommand>("RemoveRoomIdsAsText", R"({"command":"remove-rooms","sequence":1,"roomIds":"1"})", kIsArray),
        errorCase<RemoveRoomsCommand>("RemoveRoomIdsNull", R"({"command":"remove-rooms","sequence":1,"roomIds":[null]})", kIsInt64)),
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

TEST(CommandRead, ChangeOptions) {
    using Options = std::map<ConversationOption, bool>;
    const auto read = [](const std::string& options) {
        return readRecord<ChangeOptionsCommand>(R"({"command":"change-options","sequence":1,"options":)" + options + "}").options;
    };
    EXPECT_EQ(read(R"({"WAITING_HALL":true,"ASR":false})"),
              (Options{{ConversationOption::WAITING_HALL, true}, {ConversationOption::ASR, false}}));
    // Names outside the table all mean the unknown option; the first stays.
    EXPECT_EQ(read(R"({"SOMETHING_NEW":true,"":false})"), (Options{{ConversationOption::UNKNOWN, true}}));
    EXPECT_EQ(read(R"({"ASR":true,"ASR":false,"asr":false})"),
              (Options{{ConversationOption::ASR, true}, {ConversationOption::UNKNOWN, false}}));
    EXPECT_EQ(read("{}"), Options{});
}

TEST(CommandRead, MovieNumbers) {
    const auto add = readRecord<AddMovieCommand>(R"({"command":"add-movie","sequence":1,"movieId":1,"gain":1,"metadata":{"title":"t"}})");
    EXPECT_EQ(add.gain, 1.0);
    EXPECT_EQ(add.metadata, (BasicMovieInfo{"t", std::nullopt}));

    const auto update = [](const std::string& ownKeys) {
        return readRecord<UpdateMovieCommand>(R"({"command":"update-movie","sequence":1,"movieId":5,)" + ownKeys + "}");
    };
    EXPECT_EQ(update(R"("offset":3000000000)").offset, std::nullopt);
    EXPECT_EQ(update(R"("offset":-2147483648)").offset, std::optional<std::int32_t>(-2147483648));
    EXPECT_EQ(update(R"("offset":1.0)").offset, std::nullopt);
    EXPECT_EQ(update(R"("gain":2)").gain, std::optional<double>(2.0));
    EXPECT_EQ(update(R"("gain":"2","pause":1,"mute":null)"), (UpdateMovieCommand{{"update-movie", 1}, 5, {}, {}, {}, {}}));
}

TEST(CommandRead, MovieMetadataThumbnailsOfTheWrongKindAreLeftOut) {
    const auto read = [](const std::string& thumbnails) {
        return readRecord<AddMovieCommand>(R"({"command":"add-movie","sequence":1,"movieId":1,"gain":0.5,"metadata":{"title":"t","thumbnails":)" +
                                           thumbnails + "}}")
            .metadata.thumbnails;
    };
    EXPECT_EQ(read("{}"), std::nullopt);
    EXPECT_EQ(read(R"(["u"])"), std::nullopt);
    EXPECT_EQ(read("[]"), std::optional<std::vector<MovieThumbnail>>(std::vector<MovieThumbnail>{}));
    EXPECT_EQ(read(R"([{"height":2,"width":1,"url":"u"}])"),
              std::optional<std::vector<MovieThumbnail>>(std::vector<MovieThumbnail>{{"u", 1, 2}}));
}

TEST(CommandRead, MediaModifiersNeverFailOnTheirMembers) {
    const auto read = [](const std::string& modifiers) {
        return readRecord<UpdateMediaModifiersCommand>(R"({"command":"update-media-modifiers","sequence":1,"mediaModifiers":)" + modifiers +
                                                       "}")
            .mediaModifiers;
    };
    EXPECT_EQ(read(R"({"denoise":true,"denoiseAnn":1})"), (MediaModifiers{true, std::nullopt}));
    EXPECT_EQ(read("{}"), MediaModifiers{});
    EXPECT_EQ(read("[]"), MediaModifiers{});
}

TEST(CommandRead, OptionalFlagsAndIdentifiersOfTheWrongKindAreLeftEmpty) {
    EXPECT_EQ(readRecord<PinParticipantCommand>(R"({"command":"pin-participant","sequence":1,"participantId":"u","unpin":true,"roomId":"7"})")
                  .roomId,
              std::nullopt);
    EXPECT_EQ(readRecord<PromoteParticipantCommand>(R"({"command":"promote-participant","sequence":1,"participantId":5,"demote":"yes"})"),
              (PromoteParticipantCommand{{"promote-participant", 1}, {}, {}}));
    EXPECT_EQ(readRecord<AcceptPromotionCommand>(R"({"command":"accept-promotion","sequence":1,"reject":null})").reject, std::nullopt);
    EXPECT_EQ(readRecord<RequestPromotionCommand>(R"({"command":"request-promotion","sequence":1,"unrequest":0})").unrequest, std::nullopt);
    EXPECT_EQ(readRecord<SwitchBackendProcessingCommand>(R"({"command":"switch-backend-processing","sequence":1,"animoji":false})").animoji,
              std::optional<bool>(false));
    EXPECT_EQ(readRecord<StartASRCommand>(R"({"command":"asr-start","sequence":1,"roomId":1e3})").roomId, std::nullopt);
    EXPECT_EQ(readRecord<StopASRCommand>(R"({"command":"asr-stop","sequence":1,"roomId":-4})").roomId, std::optional<std::int64_t>(-4));
    EXPECT_EQ(readRecord<SwitchRoomCommand>(R"({"command":"switch-room","sequence":1,"toRoomId":[],"participantId":"u1"})"),
              (SwitchRoomCommand{{"switch-room", 1}, {}, "u1"}));
    EXPECT_EQ(readRecord<GetRoomsCommand>(R"({"command":"get-rooms","sequence":1,"withParticipants":"true"})").withParticipants,
              std::nullopt);
    EXPECT_EQ(readRecord<ActivateRoomsCommand>(R"({"command":"activate-rooms","sequence":1,"roomIds":[],"deactivate":1})"),
              (ActivateRoomsCommand{{"activate-rooms", 1}, {}, {}}));
}

TEST(CommandRead, WaitingHallPosition) {
    const auto read = [](const std::string& ownKeys) {
        return readRecord<GetWaitingHallCommand>(R"({"command":"get-waiting-hall","sequence":1,)" + ownKeys + "}");
    };
    EXPECT_EQ(read(R"("fromId":"x","count":2147483648,"backward":1)"), (GetWaitingHallCommand{{"get-waiting-hall", 1}, {}, {}, {}}));
    EXPECT_EQ(read(R"("fromId":null,"count":20)").count, std::optional<std::int32_t>(20));
    EXPECT_EQ(read(R"("backward":true,"fromId":{"id":"x","addedTs":17})").fromId, std::optional<WaitingHallParticipantId>({17, "x"}));
}

TEST(CommandRead, ParticipantListRequests) {
    const auto chunk = [](const std::string& listType) {
        return readRecord<GetParticipantListChunk>(R"({"command":"get-participant-list-chunk","sequence":1,"count":10,"listType":)" +
                                                   listType + "}")
            .listType;
    };
    EXPECT_EQ(chunk(R"("SIDE")"), ParticipantListType::SIDE);
    EXPECT_EQ(chunk(R"("grid")"), ParticipantListType::UNKNOWN);
    EXPECT_EQ(chunk(R"("UNKNOWN")"), ParticipantListType::UNKNOWN);

    const auto ids = [](const std::string& ownKeys) {
        return readRecord<GetParticipants>(R"({"command":"get-participants","sequence":1,)" + ownKeys + "}");
    };
    const auto none = ids(R"("participantIds":[1],"externalIds":[5])");
    EXPECT_EQ(none.participantIds, std::nullopt);
    EXPECT_EQ(none.externalIds, std::nullopt);
    const auto empty = ids(R"("participantIds":[],"externalIds":[])");
    EXPECT_EQ(empty.participantIds, std::optional<std::vector<std::string>>(std::vector<std::string>{}));
    EXPECT_EQ(empty.externalIds, std::optional<std::vector<ExternalId>>(std::vector<ExternalId>{}));
    // The type text of an external identifier outside its table is no failure.
    const auto unknown = ids(R"("externalIds":[{"id":"42","type":"unknown"}])");
    EXPECT_EQ(unknown.externalIds, std::optional<std::vector<ExternalId>>(std::vector<ExternalId>{{"42", ExternalIdType::UNKNOWN}}));
}

TEST(CommandRead, SessionRooms) {
    const auto update = readRecord<UpdateRoomsCommand>(
        R"({"command":"update-rooms","sequence":1,"rooms":[{"id":7,"name":"B","active":false},{"participantCount":1000,"active":false}]})");
    EXPECT_EQ(update.rooms, (std::vector<Room>{makeRoomRenameEntry(7, "B"), makeNewRoomEntry(std::nullopt, std::nullopt)}));
    EXPECT_EQ(update.assignRandomly, std::nullopt);

    EXPECT_EQ(readRecord<RemoveRoomsCommand>(R"({"command":"remove-rooms","sequence":1,"roomIds":[]})").roomIds,
              std::vector<std::int64_t>{});
    EXPECT_EQ(readRecord<RemoveRoomsCommand>(R"({"command":"remove-rooms","sequence":1,"roomIds":[-1,9223372036854775807]})").roomIds,
              (std::vector<std::int64_t>{-1, 9223372036854775807}));
}

TEST(CommandRead, MalformedTextIsRefusedBeforeReading) {
    EXPECT_THROW(readRecord<HangupCommand>(R"({"command":"hangup","sequence":1,"reason":"BUSY")"), cereal::Exception);
    EXPECT_THROW(readRecord<HangupCommand>(""), cereal::Exception);
    EXPECT_THROW(readRecord<TransmitDataCommand>(std::string(100000, '[') + std::string(100000, ']')), cereal::Exception);
}

} // namespace
} // namespace vadiz::signaling
