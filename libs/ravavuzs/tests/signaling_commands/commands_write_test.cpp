// Every command writes exactly the compact text the server expects ("command"
// and "sequence" first, own keys in wire order, empty optionals left out,
// maps in ascending key order) and reads back equal.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "command_json_test_support.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

using test::readRecord;

struct WriteCase {
    std::string name;
    std::string expected;
    std::function<std::string()> write;
    std::function<bool(const std::string&)> readsBackEqual;
};

template <class T>
WriteCase writeCase(std::string name, T command, std::string expected) {
    return WriteCase{std::move(name), std::move(expected), [command] { return meta::toCompactJson(command); },
                     [command](const std::string& text) { return readRecord<T>(text) == command; }};
}

template <class T>
T base(std::int64_t sequence) {
    T command{};
    command.command = T::kWireName;
    command.sequence = sequence;
    return command;
}

std::vector<WriteCase> callCommandCases() {
    std::vector<WriteCase> cases;
    {
        auto c = base<AcceptCallCommand>(1);
        c.mediaSettings.isAudioEnabled = true;
        c.mediaSettings.isVideoEnabled = false;
        cases.push_back(writeCase("AcceptCallAudioOnly", c,
                                  R"({"command":"accept-call","sequence":1,"mediaSettings":{"isAudioEnabled":true,"isVideoEnabled":false}})"));
    }
    {
        auto c = base<AcceptCallCommand>(11);
        c.mediaSettings = {true, false, true, false, true, false, true, 32000, 1500000};
        cases.push_back(writeCase(
            "AcceptCallAllMediaSettings", c,
            R"({"command":"accept-call","sequence":11,"mediaSettings":{"isAudioEnabled":true,"isVideoEnabled":false,)"
            R"("isDataEnabled":true,"isScreenSharingEnabled":false,"isFastScreenSharingEnabled":true,)"
            R"("isAudioSharingEnabled":false,"isAnimojiEnabled":true,"audioBitrateBps":32000,"videoBitrateBps":1500000}})"));
    }
    {
        auto c = base<HangupCommand>(2);
        c.reason = HangupReason::OBSOLETE_CLIENT;
        cases.push_back(writeCase("HangupObsoleteClient", c, R"({"command":"hangup","sequence":2,"reason":"OBSOLETE_CLIENT"})"));
    }
    {
        auto c = base<HangupCommand>(12);
        cases.push_back(writeCase("HangupUnknown", c, R"({"command":"hangup","sequence":12,"reason":"UNKNOWN"})"));
    }
    {
        auto c = base<RemoveParticipantCommand>(3);
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        c.ban = true;
        cases.push_back(writeCase("RemoveAndBan", c,
                                  R"({"command":"remove-participant","sequence":3,"participantId":42,"participantType":"USER","ban":true})"));
        c.ban.reset();
        c.participantType = ParticipantType::GROUP;
        cases.push_back(writeCase("RemoveWithoutBan", c,
                                  R"({"command":"remove-participant","sequence":3,"participantId":42,"participantType":"GROUP"})"));
    }
    {
        auto c = base<CustomDataCommand>(4);
        cases.push_back(writeCase("CustomDataNothingSet", c, R"({"command":"custom-data","sequence":4,"data":{}})"));
        c.participantId = 7;
        c.participantType = ParticipantType::USER;
        c.deviceIdx = -1;
        c.data.sdk = SdkNetworkStats{0.05f, 0.25f};
        cases.push_back(writeCase("CustomDataWithNetworkFigures", c,
                                  R"({"command":"custom-data","sequence":4,"participantId":7,"participantType":"USER",)"
                                  R"("deviceIdx":-1,"data":{"sdk":{"rtt":0.05000000074505806,"loss":0.25}}})"));
    }
    {
        auto c = base<TransmitDataCommand>(5);
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        c.deviceIdx = 1;
        c.data = JsonValue::Object{{"k", JsonValue::Array{1, 2.5, "x", nullptr}}};
        cases.push_back(writeCase("TransmitDataToDevice", c,
                                  R"({"command":"transmit-data","sequence":5,"participantId":42,"participantType":"USER",)"
                                  R"("deviceIdx":1,"data":{"k":[1,2.5,"x",null]}})"));
        c.deviceIdx.reset();
        c.data = "text";
        cases.push_back(writeCase("TransmitDataWithoutDevice", c,
                                  R"({"command":"transmit-data","sequence":5,"participantId":42,"participantType":"USER","data":"text"})"));
    }
    {
        auto c = base<AllocateConsumerCommand>(6);
        c.description = "...";
        cases.push_back(writeCase("AllocateConsumerWithoutCapabilities", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"..."})"));
        c.capabilities = Capabilities{};
        c.capabilities->maxH264Decoders = 2;
        c.capabilities->audioMix = true;
        cases.push_back(writeCase("AllocateConsumerTwoCapabilities", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"maxH264Decoders":2,"audioMix":true}})"));
        c.capabilities = Capabilities{};
        c.capabilities->unifiedPlan = true;
        cases.push_back(writeCase("AllocateConsumerUnifiedPlanOnly", c,
                                  R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"unifiedPlan":true}})"));
        c.capabilities = Capabilities{1, 2, true, false, true, false, true, 3, 4, 5, 6, 7, 8, 9, false, true, false, true, false};
        cases.push_back(writeCase(
            "AllocateConsumerAllCapabilities", c,
            R"({"command":"allocate-consumer","sequence":6,"description":"...","capabilities":{"maxH264Decoders":1,)"
            R"("estimatedPerformanceIndex":2,"audioMix":true,"unifiedPlan":false,"onDemandTracks":true,"singleSession":false,)"
            R"("csrcAccessible":true,"videoTracksCount":3,"producerNotificationDataChannelVersion":4,)"
            R"("producerCommandDataChannelVersion":5,"producerScreenDataChannelVersion":6,"consumerScreenDataChannelVersion":7,)"
            R"("animojiDataChannelVersion":8,"asrDataChannelVersion":9,"red":false,"fastScreenShare":true,)"
            R"("consumerFastScreenShare":false,"consumerFastScreenShareQualityOnDemand":true,"audioShare":false}})"));
    }
    {
        auto c = base<ChangeMediaSettingsCommand>(7);
        cases.push_back(writeCase("ChangeMediaSettingsAllEmpty", c,
                                  R"({"command":"change-media-settings","sequence":7,"mediaSettings":{}})"));
    }
    {
        auto c = base<AddParticipantCommand>(8);
        c.ttChat = true;
        cases.push_back(writeCase("AddParticipantNoIds", c,
                                  R"({"command":"add-participant","sequence":8,"externalIds":[],"showChatHistory":false,"ttChat":true})"));
        c.externalIds = {"b:1", "a:2"};
        c.showChatHistory = true;
        cases.push_back(writeCase("AddParticipantTwoIdsInListOrder", c,
                                  R"({"command":"add-participant","sequence":8,"externalIds":["b:1","a:2"],"showChatHistory":true,"ttChat":true})"));
    }
    {
        auto c = base<AcceptProducerCommand>(9);
        c.description = "v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n";
        c.ssrcs = {"111", "222"};
        cases.push_back(writeCase("AcceptProducer", c,
                                  R"({"command":"accept-producer","sequence":9,"description":"v=0\r\no=- 1 2 IN IP4 0.0.0.0\r\n","ssrcs":["111","222"]})"));
    }
    {
        auto c = base<ChangeParticipantStateCommand>(10);
        c.participantState.state = {{"hand", "1"}};
        cases.push_back(writeCase("RaiseOwnHand", c,
                                  R"({"command":"change-participant-state","sequence":10,"participantState":{"state":{"hand":"1"}}})"));
        c.participantId = "u42:d3";
        c.participantState.state = {{"hand", "0"}, {"another", "x"}};
        cases.push_back(writeCase("LowerHandOfOther", c,
                                  R"({"command":"change-participant-state","sequence":10,"participantId":"u42:d3",)"
                                  R"("participantState":{"state":{"another":"x","hand":"0"}}})"));
    }
    {
        auto c = base<UpdateDisplayLayoutCommand>(13);
        cases.push_back(writeCase("UpdateDisplayLayoutEmpty", c, R"({"command":"update-display-layout","sequence":13,"layouts":{}})"));
        c.layouts = {{"u7:s:camera", "w320h180"}, {"u42:d3:s:camera", "w1280h720"}, {"U1:s:x", "-"}};
        cases.push_back(writeCase("UpdateDisplayLayoutByteOrder", c,
                                  R"({"command":"update-display-layout","sequence":13,"layouts":{"U1:s:x":"-",)"
                                  R"("u42:d3:s:camera":"w1280h720","u7:s:camera":"w320h180"}})"));
    }
    return cases;
}

std::vector<WriteCase> controlCommandCases() {
    std::vector<WriteCase> cases;
    {
        auto c = base<RecordStopCommand>(41);
        cases.push_back(writeCase("RecordStopBothEmpty", c, R"({"command":"record-stop","sequence":41})"));
        c.roomId = 5;
        c.remove = true;
        cases.push_back(writeCase("RecordStopRoom", c, R"({"command":"record-stop","sequence":41,"roomId":5,"remove":true})"));
    }
    {
        auto c = base<MuteParticipantCommand>(42);
        c.muteStates = std::map<MediaType, MuteState>{{MediaType::VIDEO, MuteState::MUTE}, {MediaType::AUDIO, MuteState::MUTE}};
        cases.push_back(writeCase("MuteOnlyStates", c,
                                  R"({"command":"mute-participant","sequence":42,"muteStates":{"AUDIO":"MUTE","VIDEO":"MUTE"}})"));
        c.muteStates = std::map<MediaType, MuteState>{};
        cases.push_back(writeCase("MuteStatesPresentButEmpty", c, R"({"command":"mute-participant","sequence":42,"muteStates":{}})"));
        c.participantId = "u42:d3";
        c.muteStates = std::map<MediaType, MuteState>{{MediaType::AUDIO_SHARING, MuteState::UNMUTE},
                                                      {MediaType::MOVIE_SHARING, MuteState::MUTE_PERMANENT},
                                                      {MediaType::SCREEN_SHARING, MuteState::MUTE},
                                                      {MediaType::VIDEO, MuteState::UNMUTE},
                                                      {MediaType::AUDIO, MuteState::MUTE_PERMANENT}};
        c.requestedMedia = std::vector<MediaType>{MediaType::VIDEO, MediaType::AUDIO};
        c.roomId = 3;
        cases.push_back(writeCase(
            "MuteEverythingInMediaTypeOrder", c,
            R"({"command":"mute-participant","sequence":42,"participantId":"u42:d3","muteStates":{"AUDIO":"MUTE_PERMANENT",)"
            R"("VIDEO":"UNMUTE","SCREEN_SHARING":"MUTE","MOVIE_SHARING":"MUTE_PERMANENT","AUDIO_SHARING":"UNMUTE"},)"
            R"("requestedMedia":["VIDEO","AUDIO"],"roomId":3})"));
    }
    {
        auto c = base<EnableFeatureForRolesCommand>(43);
        c.feature = Feature::RECORD;
        c.roles = {ParticipantRole::ADMIN};
        cases.push_back(writeCase("RecordingForAdmins", c,
                                  R"({"command":"enable-feature-for-roles","sequence":43,"feature":"RECORD","roles":["ADMIN"]})"));
    }
    {
        auto c = base<GrantRolesCommand>(44);
        c.participantId = "g5:d1";
        cases.push_back(writeCase("GrantNoRoles", c, R"({"command":"grant-roles","sequence":44,"participantId":"g5:d1","roles":[],"revoke":false})"));
        c.roles = {ParticipantRole::ADMIN, ParticipantRole::CREATOR};
        c.revoke = true;
        cases.push_back(writeCase("RevokeTwoRoles", c,
                                  R"({"command":"grant-roles","sequence":44,"participantId":"g5:d1","roles":["ADMIN","CREATOR"],"revoke":true})"));
    }
    {
        auto c = base<SwitchTopologyCommand>(45);
        c.topology = Topology::SERVER;
        cases.push_back(writeCase("SwitchToServer", c, R"({"command":"switch-topology","sequence":45,"topology":"SERVER"})"));
        c.topology = Topology::DIRECT;
        c.force = false;
        cases.push_back(writeCase("SwitchToDirectUnforced", c,
                                  R"({"command":"switch-topology","sequence":45,"topology":"DIRECT","force":false})"));
    }
    {
        auto c = base<RecordStartCommand>(46);
        cases.push_back(writeCase("RecordStartNothingSet", c, R"({"command":"record-start","sequence":46})"));
        c = RecordStartCommand{{"record-start", 46}, 1, "Name", "Desc", MoviePrivacy::DIRECT_LINK, true, 2, "album", 3};
        cases.push_back(writeCase("RecordStartEverythingSet", c,
                                  R"({"command":"record-start","sequence":46,"movieId":1,"name":"Name","desc":"Desc",)"
                                  R"("privacy":"DIRECT_LINK","stream":true,"groupId":2,"albumId":"album","roomId":3})"));
    }
    {
        auto c = base<RecordSetRoleCommand>(47);
        c.participantType = ParticipantType::USER;
        c.participantId = 9;
        c.role = ConferenceRecordRole::KING;
        cases.push_back(writeCase("RecordSetRole", c,
                                  R"({"command":"record-set-role","sequence":47,"participantType":"USER","participantId":9,"role":"KING"})"));
    }
    {
        auto c = base<RequestReallocCommand>(48);
        c.target = ReallocTarget::CONSUMER;
        cases.push_back(writeCase("ReallocConsumer", c, R"({"command":"request-realloc","sequence":48,"target":"CONSUMER"})"));
    }
    {
        auto c = base<RequestASRCommand>(49);
        cases.push_back(writeCase("RequestAsrWithoutStart", c, R"({"command":"request-asr","sequence":49})"));
        c.start = true;
        cases.push_back(writeCase("RequestAsrStart", c, R"({"command":"request-asr","sequence":49,"start":true})"));
        auto c2 = base<RequestASRCommand2>(50);
        cases.push_back(writeCase("RequestAsr2AlwaysWritesStart", c2, R"({"command":"request-asr","sequence":50,"start":false})"));
    }
    {
        auto c = base<ChatMessageCommand>(51);
        c.message = "hello \"world\"";
        cases.push_back(writeCase("ChatToEveryone", c, R"({"command":"chat-message","sequence":51,"message":"hello \"world\""})"));
        c.message = JsonValue::Object{{"text", "hi"}, {"attachments", JsonValue::Array{}}};
        c.participantId = 42;
        c.participantType = ParticipantType::USER;
        cases.push_back(writeCase("ChatToOne", c,
                                  R"({"command":"chat-message","sequence":51,"message":{"attachments":[],"text":"hi"},)"
                                  R"("participantId":42,"participantType":"USER"})"));
    }
    {
        auto c = base<ChatHistoryCommand>(52);
        c.offset = 20;
        c.count = 10;
        cases.push_back(writeCase("ChatHistoryPage", c, R"({"command":"chat-history","sequence":52,"offset":20,"count":10})"));
    }
    return cases;
}

class CommandWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(CommandWriteTest, WritesExactCompactTextAndReadsBackEqual) {
    const auto& c = GetParam();
    const std::string text = c.write();
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(c.readsBackEqual(text)) << text;
}

std::string caseName(const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(CallCommands, CommandWriteTest, ::testing::ValuesIn(callCommandCases()), caseName);
INSTANTIATE_TEST_SUITE_P(ControlCommands, CommandWriteTest, ::testing::ValuesIn(controlCommandCases()), caseName);

TEST(CommandWrite, HangupReasonOutsideTheTableIsWrittenUnknown) {
    auto c = base<HangupCommand>(2);
    c.reason = static_cast<HangupReason>(17);
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"hangup","sequence":2,"reason":"UNKNOWN"})");
    c.reason = static_cast<HangupReason>(255);
    EXPECT_EQ(meta::toCompactJson(c), R"({"command":"hangup","sequence":2,"reason":"UNKNOWN"})");
}

TEST(CommandWrite, EnumerationsOutsideTheirTablesAreWrittenUnknown) {
    auto c = base<MuteParticipantCommand>(1);
    c.muteStates = std::map<MediaType, MuteState>{{static_cast<MediaType>(9), static_cast<MuteState>(9)}};
    c.requestedMedia = std::vector<MediaType>{static_cast<MediaType>(6)};
    EXPECT_EQ(meta::toCompactJson(c),
              R"({"command":"mute-participant","sequence":1,"muteStates":{"UNKNOWN":"UNKNOWN"},"requestedMedia":["UNKNOWN"]})");
}

// A non-finite figure has no JSON form; writing refuses rather than sending a
// key without a value.
TEST(CommandWrite, NonFiniteNumbersAreRefused) {
    auto custom = base<CustomDataCommand>(1);
    custom.data.sdk = SdkNetworkStats{std::numeric_limits<float>::quiet_NaN(), 0.f};
    EXPECT_THROW(meta::toCompactJson(custom), vadiz::StructCerealizationError);
    custom.data.sdk = SdkNetworkStats{0.f, std::numeric_limits<float>::infinity()};
    EXPECT_THROW(meta::toCompactJson(custom), vadiz::StructCerealizationError);

    auto transmit = base<TransmitDataCommand>(2);
    transmit.data = JsonValue::Array{1, std::numeric_limits<double>::infinity()};
    try {
        meta::toCompactJson(transmit);
        FAIL() << "expected an error";
    } catch (const vadiz::StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), "JSON writing failed - number is not finite");
    }
}

TEST(CommandWrite, NetworkFiguresCompareWithinOneThousandth) {
    EXPECT_EQ((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0009f, 0.5f}));
    EXPECT_NE((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0011f, 0.5f}));
    EXPECT_NE((SdkNetworkStats{1.0f, 0.5f}), (SdkNetworkStats{1.0f, 0.4985f}));
}

TEST(CommandWrite, WireNamesOfCommands) {
    EXPECT_STREQ(AcceptCallCommand::kWireName, "accept-call");
    EXPECT_STREQ(UpdateDisplayLayoutCommand::kWireName, "update-display-layout");
    EXPECT_STREQ(RequestASRCommand::kWireName, RequestASRCommand2::kWireName);
    EXPECT_STREQ(MuteParticipantCommand::kWireName, "mute-participant");
}

} // namespace
} // namespace vadiz::signaling
