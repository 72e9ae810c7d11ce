#include "vadiz/config/sdk_topology_config_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_json_test_support.h"

namespace vadiz {
namespace {

using test::compact;
using test::readJson;
using test::writeJson;
using ::testing::HasSubstr;

std::string configWith(const std::string& common, const std::string& direct, const std::string& server = "{}") {
    return R"({"common":)" + common + R"(,"direct":)" + direct + R"(,"server":)" + server + "}";
}

// Every member of every record set, in member order, so that writing back must
// reproduce the text exactly.
const std::string kEveryMember = compact(R"({
  "common": {
    "field_trials": {"WebRTC-A": "Enabled", "WebRTC-B": "min:1kbps"},
    "max_packet_size": 1200,
    "webrtc": {"aec": [
      {"name": "RNNAEC", "config": {"algorithm_name": "dtln", "model_params": {"input_idxs": ["i"]}}},
      {"name": "AEC3", "config": {"comfort_noise": {"noise_floor_dbfs": -60.5}}}
    ]},
    "websocket": {"reconnect_timeout_ms": 3000, "idle_timeout_ms": 5000}
  },
  "direct": {
    "audio_rtcp_report_interval_ms": 5000, "video_rtcp_report_interval_ms": 1000,
    "suspend_below_min_bitrate": true, "prerenderer_smoothing": false,
    "streaming_bundling_policy": "MAX_BUNDLE", "rtcp_muxing_policy": "REQUIRE",
    "disable_link_local_networks_ice": true, "combined_audio_video_bwe": false,
    "allow_codec_switching": true, "use_dtx": true, "use_fec": false, "use_red": true,
    "dred": 100, "opus_maxaveragebitrate": 64000,
    "ice_connection_receiving_timeout_ms": 2500, "peer_connection_timeout_ms": -1,
    "video_adaptation_config": {
      "adaptation_switch_on_delay_sec": 5, "adaptation_switch_off_delay_sec": 10,
      "enable_switch_to_vpx": true, "scalability_mode": "L1T3",
      "bad_network": {"rttMsec": 1000, "lossPercent": 4},
      "good_network": {"rttMsec": 700, "lossPercent": 2},
      "worst_net_frame_width": 320, "bad_net_frame_width": 640,
      "enable_webrtc_resolution_adaptation": false
    }
  },
  "server": {"streaming_bundling_policy": "BALANCED", "rtcp_muxing_policy": "NEGOTIATE"},
  "marker": "a1b2c3"
})");

TEST(SDKTopologyConfigSet, EveryMemberRoundTrips) {
    const auto marked = readJson<MarkedSDKTopologyConfigSet>(kEveryMember);
    EXPECT_EQ(marked.marker, "a1b2c3");
    EXPECT_EQ(marked.direct.streaming_bundling_policy, BundlePolicy::MAX_BUNDLE);
    EXPECT_EQ(marked.direct.video_adaptation_config->scalability_mode, ScalabilityMode::L1T3);
    ASSERT_EQ(marked.common.webrtc->aec->size(), 2u);
    EXPECT_EQ(writeJson(marked), kEveryMember);
    EXPECT_EQ(readJson<MarkedSDKTopologyConfigSet>(writeJson(marked)), marked);

    // The unmarked set reads the same document and ignores the marker.
    const auto set = readJson<SDKTopologyConfigSet>(kEveryMember);
    EXPECT_EQ(set.common, marked.common);
    EXPECT_EQ(set.server, marked.server);
    EXPECT_EQ(readJson<SDKTopologyConfigSet>(writeJson(set)), set);

    const SDKConfigSetPair pair{marked, std::nullopt};
    EXPECT_EQ(writeJson(pair), R"({"base":)" + kEveryMember + "}");
    EXPECT_EQ(readJson<SDKConfigSetPair>(writeJson(pair)), pair);
}

TEST(SDKTopologyConfigSet, EmptySectionsReadAndWriteBackAsThemselves) {
    const auto set = readJson<SDKTopologyConfigSet>(configWith("{}", "{}"));
    EXPECT_EQ(set, SDKTopologyConfigSet{});
    EXPECT_EQ(writeJson(set), R"({"common":{},"direct":{},"server":{}})");
    EXPECT_EQ(readJson<SDKTopologyConfigSet>(configWith("{}", "{}", "[]")).server, WebRTCSettings{});
}

struct BadDocument {
    const char* name;
    std::string text;
    const char* error;
};

void PrintTo(const BadDocument& c, std::ostream* os) {
    *os << c.name;
}

class SDKTopologyConfigSetBad : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SDKTopologyConfigSetBad, FailsWithStructError) {
    try {
        readJson<SDKTopologyConfigSet>(GetParam().text);
        FAIL() << "no error";
    } catch (const StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SDKTopologyConfigSetBad,
    ::testing::Values(
        BadDocument{"NoServer", R"({"common":{},"direct":{}})", "JSON Parsing failed - provided NVP (server) not found"},
        BadDocument{"CommonNotObject", configWith("5", "{}"), "rapidjson internal assertion failure: IsObject()"},
        BadDocument{"AdaptationWithoutBadNetwork",
                    configWith("{}", R"({"video_adaptation_config":{}})"),
                    "JSON Parsing failed - provided NVP (bad_network) not found"},
        BadDocument{"LossNotInt",
                    configWith("{}",
                               R"({"video_adaptation_config":{"bad_network":{"rttMsec":1000,"lossPercent":4.5},)"
                               R"("good_network":{"rttMsec":1,"lossPercent":1}}})"),
                    "rapidjson internal assertion failure: data_.f.flags & kIntFlag"},
        BadDocument{"BadAecElement",
                    configWith(R"({"webrtc":{"aec":[{"name":"RNNAEC"}]}})", "{}"),
                    "JSON Parsing failed - provided NVP (config) not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SDKTopologyConfigSet, UnreadableOptionalMembersStayAbsent) {
    const auto set = readJson<SDKTopologyConfigSet>(configWith(
        R"({"webrtc":{"aec":{}},"websocket":{"idle_timeout_ms":5000}})",
        R"({"video_adaptation_config":5,"dred":3000000000,"peer_connection_timeout_ms":-1,"use_dtx":1})",
        R"({"video_adaptation_config":{"scalability_mode":2,"bad_network":{"rttMsec":1,"lossPercent":2},)"
        R"("good_network":{"rttMsec":3,"lossPercent":4}}})"));
    ASSERT_TRUE(set.common.webrtc.has_value());
    EXPECT_FALSE(set.common.webrtc->aec.has_value());
    EXPECT_EQ(set.common.websocket->idle_timeout_ms, 5000);
    EXPECT_FALSE(set.direct.video_adaptation_config.has_value());
    EXPECT_FALSE(set.direct.dred.has_value());
    EXPECT_FALSE(set.direct.use_dtx.has_value());
    EXPECT_EQ(set.direct.peer_connection_timeout_ms, -1);
    const auto& adaptation = *set.server.video_adaptation_config;
    EXPECT_FALSE(adaptation.scalability_mode.has_value());
    EXPECT_EQ(adaptation.good_network, (NetworkConditions{3, 4}));
    EXPECT_THAT(writeJson(adaptation), ::testing::Not(HasSubstr("scalability_mode")));
}

TEST(SDKTopologyConfigSet, EnumerationTextsAreExactAndUnknownTextsReadAsUnknown) {
    const auto settings = readJson<WebRTCSettings>(
        R"({"streaming_bundling_policy":"MAX_BUNDLE","rtcp_muxing_policy":"MAX_BUNDLE","video_adaptation_config":)"
        R"({"scalability_mode":"l1t2","bad_network":{"rttMsec":1,"lossPercent":2},"good_network":{"rttMsec":3,"lossPercent":4}}})");
    EXPECT_EQ(settings.streaming_bundling_policy, BundlePolicy::MAX_BUNDLE);
    EXPECT_EQ(settings.rtcp_muxing_policy, RtcpMuxPolicy::UNKNOWN);
    EXPECT_EQ(settings.video_adaptation_config->scalability_mode, ScalabilityMode::UNKNOWN);
    EXPECT_THAT(writeJson(settings), HasSubstr(R"("rtcp_muxing_policy":"UNKNOWN")"));
    EXPECT_THAT(writeJson(settings), HasSubstr(R"("scalability_mode":"UNKNOWN")"));
}

struct TrialsCase {
    const char* json;
    std::optional<std::map<std::string, std::string>> trials;
    const char* written;  // null: not written back
};

class FieldTrials : public ::testing::TestWithParam<TrialsCase> {};

TEST_P(FieldTrials, ReadAndWrittenBack) {
    const auto common =
        readJson<CommonSDKConfig>(std::string(R"({"field_trials":)") + GetParam().json + R"(,"max_packet_size":1200})");
    EXPECT_EQ(common.field_trials, GetParam().trials);
    EXPECT_EQ(common.max_packet_size, 1200);
    const auto text = writeJson(common);
    if (GetParam().written == nullptr) {
        EXPECT_EQ(text, R"({"max_packet_size":1200})");
    } else {
        EXPECT_EQ(text, std::string(R"({"field_trials":)") + GetParam().written + R"(,"max_packet_size":1200})");
    }
}

using Trials = std::map<std::string, std::string>;

INSTANTIATE_TEST_SUITE_P(Cases,
                         FieldTrials,
                         ::testing::Values(TrialsCase{"{}", Trials{}, "{}"},
                                           TrialsCase{"[]", std::nullopt, nullptr},
                                           TrialsCase{R"(["x"])", std::nullopt, nullptr},
                                           TrialsCase{R"({"A":1})", std::nullopt, nullptr},
                                           TrialsCase{R"({"A":"x/y","B":"2"})", std::nullopt, nullptr},
                                           TrialsCase{R"({"B":"2","A":"1","A":"3"})",
                                                      Trials{{"A", "1"}, {"B", "2"}},
                                                      R"({"A":"1","B":"2"})"}));

TEST(FieldTrials, ValueWithSlashCannotBeWritten) {
    CommonSDKConfig common;
    common.field_trials = Trials{{"A", "x/y"}};
    try {
        writeJson(common);
        FAIL() << "written";
    } catch (const StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), "JSON Saving error - invalid field trial");
    }
}

TEST(MarkedSDKTopologyConfigSet, MarkerIsWrittenOnlyWhenPresent) {
    EXPECT_FALSE(readJson<MarkedSDKTopologyConfigSet>(configWith("{}", "{}")).marker.has_value());
    const auto nullMarker = readJson<MarkedSDKTopologyConfigSet>(R"({"common":{},"direct":{},"server":{},"marker":null})");
    EXPECT_EQ(writeJson(nullMarker), R"({"common":{},"direct":{},"server":{}})");
    const auto empty = readJson<MarkedSDKTopologyConfigSet>(R"({"marker":"","common":{},"direct":{},"server":{}})");
    EXPECT_EQ(empty.marker, "");
    EXPECT_EQ(writeJson(empty), R"({"common":{},"direct":{},"server":{},"marker":""})");
}

TEST(SDKTopologyConfigSet, EqualityComparesPresenceAndValues) {
    const auto a = readJson<SDKTopologyConfigSet>(configWith(R"({"field_trials":{"A":"1","B":"2"}})", "{}"));
    const auto b = readJson<SDKTopologyConfigSet>(configWith(R"({"field_trials":{"B":"2","A":"1"}})", "{}"));
    EXPECT_EQ(a, b);
    const auto withWebrtc = readJson<SDKTopologyConfigSet>(configWith(R"({"webrtc":{}})", "{}"));
    EXPECT_NE(withWebrtc, SDKTopologyConfigSet{});
    auto c = a;
    c.direct.use_red = false;
    EXPECT_NE(a, c);
    EXPECT_TRUE(a != c);
}

TEST(BuiltInSDKTopologyConfig, HoldsTheListedDefaults) {
    const auto config = builtInSDKTopologyConfig();

    const Trials trials{
        {"WebRTC-Aec3TransparentModeHmm", "Enabled"},
        {"WebRTC-Audio-AdaptivePtime", "Enabled,enabled:true,use_slow_adaptation:false,min_encoder_bitrate:16kbps"},
        {"WebRTC-Audio-Allocation", "min:32kbps,max:32kbps"},
        {"WebRTC-Audio-StableTargetAdaptation", "Enabled"},
        {"WebRTC-Bwe-LossBasedBweV2",
         "Enabled:true,CandidateFactors:1.02|1.0|0.95,DelayBasedCandidate:true,HigherBwBiasFactor:0.0,"
         "HigherLogBwBiasFactor:0.0,ObservationDurationLowerBound:250ms,InstantUpperBoundBwBalance:75kbps,"
         "BwRampupUpperBoundFactor:1000000.0,InstantUpperBoundTemporalWeightFactor:0.9,TemporalWeightFactor:0.9,"
         "MaxIncreaseFactor:1.3,NewtonStepSize:0.75,InherentLossUpperBoundBwBalance:75kbps,"
         "LossThresholdOfHighBandwidthPreference:0.15,NotIncreaseIfInherentLossLessThanAverageLoss:true,_20230522"},
        {"WebRTC-PcFactoryDefaultBitrates", "min:32kbps,start:300kbps,max:3000kbps"},
        {"WebRTC-RttMult", "Enabled-1.0,1000"},
        {"WebRTC-SpsPpsIdrIsH264Keyframe", "Enabled"},
        {"WebRTC-Video-QualityScaling", "Enabled-29,95,149,205,28,39,26,36,0.9995,0.9999,1"},
        {"WebRTC-TOVIMO-OpusNoLACE", "Enabled"},
        {"WebRTC-TOVIMO-DREDMinBitrate", "Enabled,48000"},
        {"WebRTC-TOVIMO-RecalculateDRED", "Disabled"},
    };
    CommonSDKConfig common;
    common.field_trials = trials;

    VideoAdaptationConfig adaptation;
    adaptation.enable_switch_to_vpx = true;
    adaptation.scalability_mode = ScalabilityMode::L1T2;
    adaptation.bad_network = {1000, 4};
    adaptation.good_network = {700, 2};
    adaptation.enable_webrtc_resolution_adaptation = false;

    WebRTCSettings direct;
    direct.use_dtx = true;
    direct.use_fec = true;
    direct.dred = 100;
    direct.opus_maxaveragebitrate = 64000;
    direct.video_adaptation_config = adaptation;

    WebRTCSettings server;
    server.use_dtx = true;
    server.use_fec = true;
    server.dred = 100;
    server.peer_connection_timeout_ms = -1;
    server.video_adaptation_config = adaptation;

    EXPECT_EQ(config.common.field_trials->size(), 12u);
    EXPECT_EQ(config, (SDKTopologyConfigSet{common, direct, server}));
    EXPECT_FALSE(config.direct.use_red.has_value());
    EXPECT_FALSE(config.common.max_packet_size.has_value());
    EXPECT_EQ(readJson<SDKTopologyConfigSet>(writeJson(config)), config);
}

}  // namespace
}  // namespace vadiz
