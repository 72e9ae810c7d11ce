#include "vadiz/config/sdk_topology_config.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_json_test_support.h"
#include "vadiz/config/marked_sdk_topology_config_set.h"

namespace vadiz {
namespace {

using test::compact;
using test::readJson;
using test::writeJson;
using ::testing::HasSubstr;
using Trials = std::map<std::string, std::string>;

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

TEST(MarkedSDKTopologyConfig, EveryMemberRoundTrips) {
    const auto marked = readJson<MarkedSDKTopologyConfig>(kEveryMember);
    EXPECT_EQ(marked.marker, "a1b2c3");
    EXPECT_EQ(marked.direct.streaming_bundling_policy, BundlePolicy::MAX_BUNDLE);
    EXPECT_EQ(marked.direct.rtcp_muxing_policy, RtcpMuxPolicy::REQUIRE);
    EXPECT_EQ(marked.direct.video_adaptation_config->scalability_mode, ScalabilityMode::L1T3);
    EXPECT_EQ(marked.direct.video_adaptation_config->bad_network,
              (VideoAdaptationConfig::NetworkThresholds{1000, 4}));
    ASSERT_EQ(marked.common.webrtc->aec->size(), 2u);
    EXPECT_TRUE(std::holds_alternative<AEC3Config>((*marked.common.webrtc->aec)[1].value));
    EXPECT_EQ(marked.common.websocket, (SDKCommonConfig::WebSocket{3000, 5000}));
    EXPECT_EQ(writeJson(marked), kEveryMember);
    EXPECT_EQ(readJson<MarkedSDKTopologyConfig>(writeJson(marked)), marked);

    // The server's unmarked form reads the same document and ignores the marker.
    const auto plain = readJson<SDKTopologyConfig>(kEveryMember);
    EXPECT_EQ(plain, static_cast<const SDKTopologyConfig&>(marked));
    EXPECT_EQ(readJson<SDKTopologyConfig>(writeJson(plain)), plain);
}

TEST(MarkedSDKTopologyConfigSet, WritesPresentConfigurationsAndReadsThemBack) {
    const auto marked = readJson<MarkedSDKTopologyConfig>(kEveryMember);
    const MarkedSDKTopologyConfigSet onlyBase{marked, std::nullopt};
    EXPECT_EQ(writeJson(onlyBase), R"({"base":)" + kEveryMember + "}");
    EXPECT_EQ(readJson<MarkedSDKTopologyConfigSet>(writeJson(onlyBase)), onlyBase);

    MarkedSDKTopologyConfig experiment;
    experiment.marker = "exp-1";
    const MarkedSDKTopologyConfigSet both{marked, experiment};
    EXPECT_EQ(readJson<MarkedSDKTopologyConfigSet>(writeJson(both)), both);
    EXPECT_NE(both, onlyBase);

    EXPECT_EQ(writeJson(MarkedSDKTopologyConfigSet{}), "{}");
    EXPECT_EQ(readJson<MarkedSDKTopologyConfigSet>("{}"), MarkedSDKTopologyConfigSet{});
    // A present configuration without its required sections fails the set.
    EXPECT_THROW(readJson<MarkedSDKTopologyConfigSet>(R"({"experimental":{"common":{}}})"), StructCerealizationError);
}

TEST(SDKTopologyConfig, EmptySectionsReadAndWriteBackAsThemselves) {
    const auto config = readJson<SDKTopologyConfig>(configWith("{}", "{}"));
    EXPECT_EQ(config, SDKTopologyConfig{});
    EXPECT_EQ(writeJson(config), R"({"common":{},"direct":{},"server":{}})");
    EXPECT_EQ(readJson<SDKTopologyConfig>(configWith("{}", "{}", "[]")).server, SDKWebRTCConfig{});
}

struct BadDocument {
    const char* name;
    std::string text;
    const char* error;
};

void PrintTo(const BadDocument& c, std::ostream* os) {
    *os << c.name;
}

class SDKTopologyConfigBad : public ::testing::TestWithParam<BadDocument> {};

TEST_P(SDKTopologyConfigBad, FailsWithStructError) {
    try {
        readJson<SDKTopologyConfig>(GetParam().text);
        FAIL() << "no error";
    } catch (const StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), GetParam().error);
    }
}

const std::string kThresholds = R"("bad_network":{"rttMsec":1,"lossPercent":2},"good_network":{"rttMsec":3,"lossPercent":4})";

INSTANTIATE_TEST_SUITE_P(
    Cases,
    SDKTopologyConfigBad,
    ::testing::Values(
        BadDocument{"NoServer", R"({"common":{},"direct":{}})", "JSON Parsing failed - provided NVP (server) not found"},
        BadDocument{"NoCommon", R"({"direct":{},"server":{}})", "JSON Parsing failed - provided NVP (common) not found"},
        BadDocument{"CommonNotObject", configWith("5", "{}"), "rapidjson internal assertion failure: IsObject()"},
        BadDocument{"DirectNull", configWith("{}", "null"), "rapidjson internal assertion failure: IsObject()"},
        BadDocument{"AdaptationWithoutBadNetwork",
                    configWith("{}", R"({"video_adaptation_config":{}})"),
                    "JSON Parsing failed - provided NVP (bad_network) not found"},
        BadDocument{"AdaptationWithoutGoodNetwork",
                    configWith("{}", "{}", R"({"video_adaptation_config":{"bad_network":{"rttMsec":1,"lossPercent":2}}})"),
                    "JSON Parsing failed - provided NVP (good_network) not found"},
        BadDocument{"ThresholdWithoutRtt",
                    configWith("{}", R"({"video_adaptation_config":{"bad_network":{"lossPercent":2},"good_network":{}}})"),
                    "JSON Parsing failed - provided NVP (rttMsec) not found"},
        BadDocument{"LossNotInt",
                    configWith("{}",
                               R"({"video_adaptation_config":{"bad_network":{"rttMsec":1000,"lossPercent":4.5},)"
                               R"("good_network":{"rttMsec":1,"lossPercent":1}}})"),
                    "rapidjson internal assertion failure: data_.f.flags & kIntFlag"},
        BadDocument{"BadAecElement",
                    configWith(R"({"webrtc":{"aec":[{"name":"RNNAEC"}]}})", "{}"),
                    "JSON Parsing failed - provided NVP (config) not found"},
        BadDocument{"AecElementWithoutName",
                    configWith(R"({"webrtc":{"aec":[{"config":{}}]}})", "{}"),
                    "JSON Parsing failed - provided NVP (name) not found"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SDKTopologyConfig, MalformedTextIsRefusedBeforeReading) {
    for (const char* text : {"", "{", R"({"common":{},"direct":{},"server":{})", "[1,2", "nul", "\"text\""}) {
        EXPECT_THROW(readJson<SDKTopologyConfig>(text), cereal::Exception) << text;
    }
    // Nesting deeper than the reader allows is refused, not recursed into.
    EXPECT_THROW(readJson<SDKTopologyConfig>(std::string(10000, '[') + std::string(10000, ']')), cereal::Exception);
}

TEST(SDKTopologyConfig, UnreadableOptionalMembersStayEmpty) {
    const auto config = readJson<SDKTopologyConfig>(configWith(
        R"({"webrtc":{"aec":{}},"websocket":{"idle_timeout_ms":5000,"reconnect_timeout_ms":"3000"},"max_packet_size":1.5})",
        R"({"video_adaptation_config":5,"dred":3000000000,"peer_connection_timeout_ms":-1,"use_dtx":1,"extra":{}})",
        R"({"video_adaptation_config":{"scalability_mode":2,"worst_net_frame_width":null,)" + kThresholds + "}}"));
    ASSERT_TRUE(config.common.webrtc.has_value());
    EXPECT_FALSE(config.common.webrtc->aec.has_value());
    EXPECT_EQ(config.common.websocket, (SDKCommonConfig::WebSocket{std::nullopt, 5000}));
    EXPECT_FALSE(config.common.max_packet_size.has_value());
    EXPECT_FALSE(config.direct.video_adaptation_config.has_value());
    EXPECT_FALSE(config.direct.dred.has_value());
    EXPECT_FALSE(config.direct.use_dtx.has_value());
    EXPECT_EQ(config.direct.peer_connection_timeout_ms, -1);
    const auto& adaptation = *config.server.video_adaptation_config;
    EXPECT_FALSE(adaptation.scalability_mode.has_value());
    EXPECT_FALSE(adaptation.worst_net_frame_width.has_value());
    EXPECT_EQ(adaptation.good_network, (VideoAdaptationConfig::NetworkThresholds{3, 4}));
    EXPECT_EQ(writeJson(adaptation), "{" + kThresholds + "}");
}

struct EnumCase {
    const char* json;
    const char* written;  // null: empty, not written back
};

class TransportEnumerations : public ::testing::TestWithParam<EnumCase> {};

// Each text goes into all three enumerations at once; only a name of that
// enumeration's own table keeps its value.
TEST_P(TransportEnumerations, ReadAsTheirTextsOrUnknown) {
    const std::string value = GetParam().json;
    const auto settings = readJson<SDKWebRTCConfig>(R"({"streaming_bundling_policy":)" + value +
                                                    R"(,"rtcp_muxing_policy":)" + value +
                                                    R"(,"video_adaptation_config":{"scalability_mode":)" + value +
                                                    "," + kThresholds + "}}");
    const auto text = writeJson(settings);
    if (GetParam().written == nullptr) {
        EXPECT_FALSE(settings.streaming_bundling_policy.has_value());
        EXPECT_THAT(text, ::testing::Not(HasSubstr("policy")));
        EXPECT_THAT(text, ::testing::Not(HasSubstr("scalability_mode")));
        return;
    }
    ASSERT_TRUE(settings.streaming_bundling_policy && settings.rtcp_muxing_policy);
    const std::string bundle = meta::enumToText(*settings.streaming_bundling_policy).data();
    const std::string mux = meta::enumToText(*settings.rtcp_muxing_policy).data();
    const std::string scalability = meta::enumToText(*settings.video_adaptation_config->scalability_mode).data();
    EXPECT_EQ(bundle + "," + mux + "," + scalability, GetParam().written);
    EXPECT_THAT(text, HasSubstr(R"("streaming_bundling_policy":")" + bundle + "\""));
    EXPECT_EQ(readJson<SDKWebRTCConfig>(text), settings);
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         TransportEnumerations,
                         ::testing::Values(EnumCase{R"("MAX_BUNDLE")", "MAX_BUNDLE,UNKNOWN,UNKNOWN"},
                                           EnumCase{R"("BALANCED")", "BALANCED,UNKNOWN,UNKNOWN"},
                                           EnumCase{R"("MAX_COMPAT")", "MAX_COMPAT,UNKNOWN,UNKNOWN"},
                                           EnumCase{R"("NEGOTIATE")", "UNKNOWN,NEGOTIATE,UNKNOWN"},
                                           EnumCase{R"("REQUIRE")", "UNKNOWN,REQUIRE,UNKNOWN"},
                                           EnumCase{R"("L1T1")", "UNKNOWN,UNKNOWN,L1T1"},
                                           EnumCase{R"("L1T2")", "UNKNOWN,UNKNOWN,L1T2"},
                                           EnumCase{R"("L1T3")", "UNKNOWN,UNKNOWN,L1T3"},
                                           EnumCase{R"("l1t2")", "UNKNOWN,UNKNOWN,UNKNOWN"},
                                           EnumCase{R"("L3T3")", "UNKNOWN,UNKNOWN,UNKNOWN"},
                                           EnumCase{R"("UNKNOWN")", "UNKNOWN,UNKNOWN,UNKNOWN"},
                                           EnumCase{"2", nullptr},
                                           EnumCase{"null", nullptr},
                                           EnumCase{"[]", nullptr}));

TEST(TransportEnumerations, ValuesOutsideTheTablesAreWrittenAsUnknown) {
    SDKWebRTCConfig settings;
    settings.streaming_bundling_policy = static_cast<BundlePolicy>(9);
    settings.rtcp_muxing_policy = RtcpMuxPolicy::UNKNOWN;
    EXPECT_EQ(writeJson(settings), R"({"streaming_bundling_policy":"UNKNOWN","rtcp_muxing_policy":"UNKNOWN"})");
}

struct TrialsCase {
    const char* json;
    std::optional<Trials> trials;
    const char* written;  // null: not written back
};

class FieldTrials : public ::testing::TestWithParam<TrialsCase> {};

TEST_P(FieldTrials, ReadAndWrittenBack) {
    const auto common =
        readJson<SDKCommonConfig>(std::string(R"({"field_trials":)") + GetParam().json + R"(,"max_packet_size":1200})");
    EXPECT_EQ(common.field_trials, GetParam().trials);
    // Whatever happened to the map, the next member is still read.
    EXPECT_EQ(common.max_packet_size, 1200);
    const auto text = writeJson(common);
    if (GetParam().written == nullptr) {
        EXPECT_EQ(text, R"({"max_packet_size":1200})");
    } else {
        EXPECT_EQ(text, std::string(R"({"field_trials":)") + GetParam().written + R"(,"max_packet_size":1200})");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases,
                         FieldTrials,
                         ::testing::Values(TrialsCase{"{}", Trials{}, "{}"},
                                           TrialsCase{"[]", std::nullopt, nullptr},
                                           TrialsCase{R"(["x"])", std::nullopt, nullptr},
                                           TrialsCase{"null", std::nullopt, nullptr},
                                           TrialsCase{R"("A/1")", std::nullopt, nullptr},
                                           TrialsCase{R"({"A":1})", std::nullopt, nullptr},
                                           TrialsCase{R"({"A":"1","B":null})", std::nullopt, nullptr},
                                           TrialsCase{R"({"A":"x/y","B":"2"})", std::nullopt, nullptr},
                                           TrialsCase{R"({"B":"2","A":"x/y"})", std::nullopt, nullptr},
                                           // A bad value behind a repeated name still spoils the map.
                                           TrialsCase{R"({"A":"1","A":"x/y"})", std::nullopt, nullptr},
                                           TrialsCase{R"({"B":"2","A":"1","A":"3"})",
                                                      Trials{{"A", "1"}, {"B", "2"}},
                                                      R"({"A":"1","B":"2"})"},
                                           TrialsCase{R"({"a/b":"1"})", Trials{{"a/b", "1"}}, R"({"a/b":"1"})"}));

TEST(FieldTrials, ValueWithSlashCannotBeWritten) {
    SDKCommonConfig common;
    common.field_trials = Trials{{"A", "1"}, {"B", "x/y"}};
    try {
        writeJson(common);
        FAIL() << "written";
    } catch (const StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), kInvalidFieldTrialText);
    }
}

TEST(MarkedSDKTopologyConfig, MarkerIsWrittenOnlyWhenPresent) {
    EXPECT_FALSE(readJson<MarkedSDKTopologyConfig>(configWith("{}", "{}")).marker.has_value());
    const auto nullMarker = readJson<MarkedSDKTopologyConfig>(R"({"common":{},"direct":{},"server":{},"marker":null})");
    EXPECT_FALSE(nullMarker.marker.has_value());
    EXPECT_EQ(writeJson(nullMarker), R"({"common":{},"direct":{},"server":{}})");
    const auto empty = readJson<MarkedSDKTopologyConfig>(R"({"marker":"","common":{},"direct":{},"server":{}})");
    EXPECT_EQ(empty.marker, "");
    EXPECT_EQ(writeJson(empty), R"({"common":{},"direct":{},"server":{},"marker":""})");
}

TEST(SDKTopologyConfig, ReadingReplacesWhatTheTargetHeld) {
    auto config = readJson<MarkedSDKTopologyConfig>(kEveryMember);
    meta::JsonTextReader reader(configWith("{}", "{}"));
    loadJson(reader.archive(), config);
    EXPECT_EQ(config, MarkedSDKTopologyConfig{});
}

TEST(SDKTopologyConfig, EqualityComparesPresenceAndValues) {
    const auto a = readJson<SDKTopologyConfig>(configWith(R"({"field_trials":{"A":"1","B":"2"}})", "{}"));
    const auto b = readJson<SDKTopologyConfig>(configWith(R"({"field_trials":{"B":"2","A":"1"}})", "{}"));
    EXPECT_EQ(a, b);
    const auto withWebrtc = readJson<SDKTopologyConfig>(configWith(R"({"webrtc":{}})", "{}"));
    EXPECT_NE(withWebrtc, SDKTopologyConfig{});
    auto c = a;
    c.direct.use_red = false;
    EXPECT_NE(a, c);
    EXPECT_TRUE(a != c);
    c = a;
    c.common.field_trials->emplace("C", "3");
    EXPECT_NE(a, c);
}

// --- The built-in default document -----------------------------------------

// A field as text, "-" when empty, so that one table can list set and empty fields alike.
template <class T>
std::string show(const std::optional<T>& value) {
    if (!value) {
        return "-";
    }
    if constexpr (std::is_same_v<T, bool>) {
        return *value ? "true" : "false";
    } else if constexpr (std::is_enum_v<T>) {
        return std::string(meta::enumToText(*value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return *value;
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(*value);
    } else {
        return "present";
    }
}

struct SessionDefault {
    const char* field;
    std::function<std::string(const SDKWebRTCConfig&)> actual;
    const char* direct;
    const char* server;
};

std::string adaptation(const SDKWebRTCConfig& c, const std::function<std::string(const VideoAdaptationConfig&)>& f) {
    return c.video_adaptation_config ? f(*c.video_adaptation_config) : "no video_adaptation_config";
}

std::string thresholds(const VideoAdaptationConfig::NetworkThresholds& t) {
    return std::to_string(t.rttMsec) + "/" + std::to_string(t.lossPercent);
}

// Every field of both topologies: the listed values, all others empty.
const std::vector<SessionDefault> kSessionDefaults{
    {"audio_rtcp_report_interval_ms", [](const auto& c) { return show(c.audio_rtcp_report_interval_ms); }, "-", "-"},
    {"video_rtcp_report_interval_ms", [](const auto& c) { return show(c.video_rtcp_report_interval_ms); }, "-", "-"},
    {"suspend_below_min_bitrate", [](const auto& c) { return show(c.suspend_below_min_bitrate); }, "-", "-"},
    {"prerenderer_smoothing", [](const auto& c) { return show(c.prerenderer_smoothing); }, "-", "-"},
    {"streaming_bundling_policy", [](const auto& c) { return show(c.streaming_bundling_policy); }, "-", "-"},
    {"rtcp_muxing_policy", [](const auto& c) { return show(c.rtcp_muxing_policy); }, "-", "-"},
    {"disable_link_local_networks_ice", [](const auto& c) { return show(c.disable_link_local_networks_ice); }, "-", "-"},
    {"combined_audio_video_bwe", [](const auto& c) { return show(c.combined_audio_video_bwe); }, "-", "-"},
    {"allow_codec_switching", [](const auto& c) { return show(c.allow_codec_switching); }, "-", "-"},
    {"use_dtx", [](const auto& c) { return show(c.use_dtx); }, "true", "true"},
    {"use_fec", [](const auto& c) { return show(c.use_fec); }, "true", "true"},
    {"use_red", [](const auto& c) { return show(c.use_red); }, "-", "-"},
    {"dred", [](const auto& c) { return show(c.dred); }, "100", "100"},
    {"opus_maxaveragebitrate", [](const auto& c) { return show(c.opus_maxaveragebitrate); }, "64000", "-"},
    {"ice_connection_receiving_timeout_ms", [](const auto& c) { return show(c.ice_connection_receiving_timeout_ms); }, "-", "-"},
    {"peer_connection_timeout_ms", [](const auto& c) { return show(c.peer_connection_timeout_ms); }, "-", "-1"},
    {"adaptation_switch_on_delay_sec",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.adaptation_switch_on_delay_sec); }); }, "-", "-"},
    {"adaptation_switch_off_delay_sec",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.adaptation_switch_off_delay_sec); }); }, "-", "-"},
    {"enable_switch_to_vpx",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.enable_switch_to_vpx); }); }, "true", "true"},
    {"scalability_mode",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.scalability_mode); }); }, "L1T2", "L1T2"},
    {"bad_network",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return thresholds(a.bad_network); }); }, "1000/4", "1000/4"},
    {"good_network",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return thresholds(a.good_network); }); }, "700/2", "700/2"},
    {"worst_net_frame_width",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.worst_net_frame_width); }); }, "-", "-"},
    {"bad_net_frame_width",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.bad_net_frame_width); }); }, "-", "-"},
    {"enable_webrtc_resolution_adaptation",
     [](const auto& c) { return adaptation(c, [](const auto& a) { return show(a.enable_webrtc_resolution_adaptation); }); },
     "false", "false"},
};

// The field trials in the order the document lists them.
const std::vector<std::pair<std::string, std::string>> kDefaultFieldTrials{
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

TEST(BuiltInSDKTopologyConfig, SessionSettingsHoldTheListedValuesAndNothingElse) {
    const auto config = builtInSDKTopologyConfig();
    for (const auto& row : kSessionDefaults) {
        EXPECT_EQ(row.actual(config.direct), row.direct) << "direct." << row.field;
        EXPECT_EQ(row.actual(config.server), row.server) << "server." << row.field;
    }
    EXPECT_EQ(config.direct.video_adaptation_config, config.server.video_adaptation_config);
}

TEST(BuiltInSDKTopologyConfig, CommonSectionHoldsOnlyTheTwelveFieldTrials) {
    const auto config = builtInSDKTopologyConfig();
    EXPECT_EQ(show(config.common.max_packet_size), "-");
    EXPECT_EQ(show(config.common.webrtc), "-");
    EXPECT_EQ(show(config.common.websocket), "-");
    ASSERT_TRUE(config.common.field_trials.has_value());
    EXPECT_EQ(*config.common.field_trials, Trials(kDefaultFieldTrials.begin(), kDefaultFieldTrials.end()));

    // The document itself lists the trials in that order.
    meta::JsonTextReader reader(kBuiltInSDKTopologyConfigText);
    meta::InputNode common(reader.archive(), "common");
    meta::InputNode trials(reader.archive(), "field_trials");
    std::vector<std::pair<std::string, std::string>> listed;
    while (const char* name = trials.currentName()) {
        std::string value;
        reader.archive().loadValue(value);
        listed.emplace_back(name, value);
    }
    EXPECT_EQ(listed, kDefaultFieldTrials);
}

TEST(BuiltInSDKTopologyConfig, ReadsBackWhatItWritesAndTakesTheMarkerAsAConfiguration) {
    const auto config = builtInSDKTopologyConfig();
    EXPECT_EQ(readJson<SDKTopologyConfig>(writeJson(config)), config);

    MarkedSDKTopologyConfig marked{config, std::string(kBuiltInSDKTopologyConfigMarker)};
    EXPECT_THAT(writeJson(marked), ::testing::EndsWith(R"(,"marker":"000000"})"));
    EXPECT_EQ(readJson<MarkedSDKTopologyConfig>(writeJson(marked)), marked);
}

}  // namespace
}  // namespace vadiz
