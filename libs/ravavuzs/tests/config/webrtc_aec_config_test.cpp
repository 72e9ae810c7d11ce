#include "vadiz/config/webrtc_aec_config.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_json_test_support.h"
#include "vadiz/config/sdk_common_config.h"

namespace vadiz {
namespace {

using test::compact;
using test::readJson;
using test::writeJson;

const std::string kEveryAec3Member =
    "{"
    R"("buffering":{"excess_render_detection_interval_blocks":1,"max_allowed_excess_render_blocks":2},)"
    R"("delay":{"default_delay":3,"down_sampling_factor":4,"num_filters":5,"delay_headroom_samples":6,)"
    R"("hysteresis_limit_blocks":7,"fixed_capture_delay_samples":8,"delay_estimate_smoothing":9.5,)"
    R"("delay_estimate_smoothing_delay_found":10.5,"delay_candidate_detection_threshold":11.5,)"
    R"("delay_selection_thresholds":{"initial":-12,"converged":-13},)"
    R"("use_external_delay_estimator":false,"log_warning_on_delay_changes":true,)"
    R"("render_alignment_mixing":{"downmix":false,"adaptive_selection":true,)"
    R"("activity_power_threshold":18.5,"prefer_first_two_channels":true},)"
    R"("capture_alignment_mixing":{"downmix":false,"adaptive_selection":true,)"
    R"("activity_power_threshold":22.5,"prefer_first_two_channels":true},"detect_pre_echo":false},)"
    R"("filter":{"refined":{"length_blocks":25,"leakage_converged":26.5,"leakage_diverged":27.5,)"
    R"("error_floor":28.5,"error_ceil":29.5,"noise_gate":30.5},"coarse":{"length_blocks":31,)"
    R"("rate":32.5,"noise_gate":33.5},"refined_initial":{"length_blocks":34,"leakage_converged":35.5,)"
    R"("leakage_diverged":36.5,"error_floor":37.5,"error_ceil":38.5,"noise_gate":39.5},)"
    R"("coarse_initial":{"length_blocks":40,"rate":41.5,"noise_gate":42.5},)"
    R"("config_change_duration_blocks":43,"initial_state_seconds":44.5,)"
    R"("coarse_reset_hangover_blocks":-45,"conservative_initial_phase":false,)"
    R"("enable_coarse_filter_output_usage":true,"use_linear_filter":false,)"
    R"("high_pass_filter_echo_reference":true,"export_linear_aec_output":false},)"
    R"("erle":{"min":51.5,"max_l":52.5,"max_h":53.5,"onset_detection":false,"num_sections":55,)"
    R"("clamp_quality_estimate_to_zero":false,"clamp_quality_estimate_to_one":true},)"
    R"("ep_strength":{"default_gain":58.5,"default_len":59.5,"nearend_len":60.5,)"
    R"("echo_can_saturate":true,"bounded_erl":false,)"
    R"("erle_onset_compensation_in_dominant_nearend":true,)"
    R"("use_conservative_tail_frequency_response":false},)"
    R"("echo_audibility":{"low_render_limit":65.5,"normal_render_limit":66.5,"floor_power":67.5,)"
    R"("audibility_threshold_lf":68.5,"audibility_threshold_mf":69.5,"audibility_threshold_hf":70.5,)"
    R"("use_stationarity_properties":true,"use_stationarity_properties_at_init":false},)"
    R"("render_levels":{"active_render_limit":73.5,"poor_excitation_render_limit":74.5,)"
    R"("poor_excitation_render_limit_ds8":75.5,"render_power_gain_db":76.5},)"
    R"("echo_removal_control":{"has_clock_drift":true,"linear_and_stable_echo_path":false},)"
    R"("echo_model":{"noise_floor_hold":79,"min_noise_floor_power":80.5,"stationary_gate_slope":81.5,)"
    R"("noise_gate_power":82.5,"noise_gate_slope":83.5,"render_pre_window_size":84,)"
    R"("render_post_window_size":85,"model_reverb_in_nonlinear_mode":false},)"
    R"("comfort_noise":{"noise_floor_dbfs":87.5},)"
    R"("suppressor":{"nearend_average_blocks":88,"normal_tuning":{"mask_lf":{"enr_transparent":89.5,)"
    R"("enr_suppress":90.5,"emr_transparent":91.5},"mask_hf":{"enr_transparent":92.5,)"
    R"("enr_suppress":93.5,"emr_transparent":94.5},"max_inc_factor":95.5,"max_dec_factor_lf":96.5},)"
    R"("nearend_tuning":{"mask_lf":{"enr_transparent":97.5,"enr_suppress":98.5,)"
    R"("emr_transparent":99.5},"mask_hf":{"enr_transparent":100.5,"enr_suppress":101.5,)"
    R"("emr_transparent":102.5},"max_inc_factor":103.5,"max_dec_factor_lf":104.5},)"
    R"("lf_smoothing_during_initial_phase":true,"last_permanent_lf_smoothing_band":-106,)"
    R"("last_lf_smoothing_band":-107,"last_lf_band":-108,"first_hf_band":-109,)"
    R"("dominant_nearend_detection":{"enr_threshold":110.5,"enr_exit_threshold":111.5,)"
    R"("snr_threshold":112.5,"hold_duration":-113,"trigger_threshold":-114,)"
    R"("use_during_initial_phase":true,"use_unbounded_echo_spectrum":false},)"
    R"("subband_nearend_detection":{"nearend_average_blocks":117,"subband1":{"low":118,"high":119},)"
    R"("subband2":{"low":120,"high":121},"nearend_threshold":122.5,"snr_threshold":123.5},)"
    R"("use_subband_nearend_detection":false,"high_bands_suppression":{"enr_threshold":125.5,)"
    R"("max_gain_during_echo":126.5,"anti_howling_activation_threshold":127.5,)"
    R"("anti_howling_gain":128.5},"floor_first_increase":129.5,"conservative_hf_suppression":false},)"
    R"("multi_channel":{"detect_stereo_content":true,"stereo_detection_threshold":132.5,)"
    R"("stereo_detection_timeout_threshold_seconds":-133,"stereo_detection_hysteresis_seconds":134.5})"
    "}";

template <class T>
const T& holds(const WebRTCAecConfig& config) {
    EXPECT_TRUE(std::holds_alternative<T>(config.value));
    return std::get<T>(config.value);
}

TEST(AEC3Config, EveryMemberIsReadAndWrittenBackInOrder) {
    const auto config = readJson<AEC3Config>(kEveryAec3Member);
    ASSERT_TRUE(config.suppressor && config.suppressor->subband_nearend_detection &&
                config.suppressor->subband_nearend_detection->subband2);
    EXPECT_EQ(config.buffering->excess_render_detection_interval_blocks, 1u);
    EXPECT_EQ(config.delay->delay_selection_thresholds->initial, -12);
    EXPECT_EQ(config.delay->delay_estimate_smoothing, 9.5f);
    EXPECT_EQ(writeJson(config), kEveryAec3Member);
    EXPECT_EQ(readJson<AEC3Config>(writeJson(config)), config);
}

TEST(RNNAecConfig, RoundTripsEveryMember) {
    const std::string text =
        R"({"algorithm_name":"dtln","stft_window":512,"stft_shift":128,"window_size":-1,"window_shift":2,)"
        R"("window_size_minus_shift":3,"h0_count":4,"freq":16000,"model_path":"m","path":"p",)"
        R"("model_params":{"path":"mp","input_idxs":["a","b"],"output_idxs":[]}})";
    const auto config = readJson<RNNAecConfig>(text);
    EXPECT_EQ(config.freq, 16000);
    EXPECT_EQ(config.model_params->input_idxs, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(config.model_params->output_idxs, std::vector<std::string>{});
    EXPECT_EQ(writeJson(config), text);
    EXPECT_EQ(readJson<RNNAecConfig>(writeJson(config)), config);
}

TEST(RNNAecConfig, UnreadableMembersStayEmptyAndTheRestIsRead) {
    const auto config = readJson<RNNAecConfig>(
        R"({"stft_window":512.0,"freq":16000,"h0_count":"4","path":7,)"
        R"("model_params":{"input_idxs":["a",2],"output_idxs":["b"],"path":null}})");
    EXPECT_FALSE(config.stft_window.has_value());
    EXPECT_EQ(config.freq, 16000);
    EXPECT_FALSE(config.h0_count.has_value());
    EXPECT_FALSE(config.path.has_value());
    ASSERT_TRUE(config.model_params.has_value());
    EXPECT_FALSE(config.model_params->input_idxs.has_value());
    EXPECT_EQ(config.model_params->output_idxs, std::vector<std::string>{"b"});
    EXPECT_EQ(writeJson(config), R"({"freq":16000,"model_params":{"output_idxs":["b"]}})");

    EXPECT_FALSE(readJson<RNNAecConfig>(R"({"model_params":{"input_idxs":{}}})").model_params->input_idxs.has_value());
    EXPECT_FALSE(readJson<RNNAecConfig>(R"({"model_params":5})").model_params.has_value());
    EXPECT_EQ(readJson<RNNAecConfig>(R"({"model_params":[]})").model_params, RNNAecConfig::ModelParams{});
}

TEST(AEC3Config, UnreadableMembersStayAbsentWithoutError) {
    const auto config = readJson<AEC3Config>(
        R"({"buffering":null,"delay":{"default_delay":-1,"down_sampling_factor":5.0,"num_filters":"5",)"
        R"("delay_headroom_samples":32},"erle":7,"echo_model":"x","filter":[],)"
        R"("suppressor":{"dominant_nearend_detection":{"hold_duration":3000000000,"trigger_threshold":-3}},)"
        R"("comfort_noise":{"noise_floor_dbfs":-96},)"
        R"("multi_channel":{"detect_stereo_content":1,"stereo_detection_threshold":1e40},"unknown":{"a":1}})");
    EXPECT_FALSE(config.buffering.has_value());
    ASSERT_TRUE(config.delay.has_value());
    EXPECT_FALSE(config.delay->default_delay.has_value());
    EXPECT_FALSE(config.delay->down_sampling_factor.has_value());
    EXPECT_FALSE(config.delay->num_filters.has_value());
    EXPECT_EQ(config.delay->delay_headroom_samples, 32u);
    EXPECT_FALSE(config.erle.has_value());
    EXPECT_FALSE(config.echo_model.has_value());
    // An array is entered like an object without members.
    EXPECT_EQ(config.filter, AEC3Config::Filter{});
    const auto& dominant = *config.suppressor->dominant_nearend_detection;
    EXPECT_FALSE(dominant.hold_duration.has_value());
    EXPECT_EQ(dominant.trigger_threshold, -3);
    EXPECT_EQ(config.comfort_noise->noise_floor_dbfs, -96.0f);
    EXPECT_FALSE(config.multi_channel->detect_stereo_content.has_value());
    EXPECT_TRUE(std::isinf(*config.multi_channel->stereo_detection_threshold));
    EXPECT_THAT(writeJson(config), ::testing::HasSubstr(R"("comfort_noise":{"noise_floor_dbfs":-96.0})"));
}

TEST(AEC3Config, ReadingReplacesTheWholeRecord) {
    auto config = readJson<AEC3Config>(kEveryAec3Member);
    meta::JsonTextReader reader(R"({"delay":{}})");
    loadJson(reader.archive(), config);
    AEC3Config expected;
    expected.delay.emplace();
    EXPECT_EQ(config, expected);
    EXPECT_EQ(writeJson(config), R"({"delay":{}})");
    EXPECT_EQ(writeJson(AEC3Config{}), "{}");
}

TEST(AEC3Config, EqualityTellsAbsentFromPresentAndNeverMatchesNaN) {
    AEC3Config a;
    AEC3Config b;
    a.delay.emplace();
    EXPECT_NE(a, b);
    b.delay.emplace();
    EXPECT_EQ(a, b);
    a.delay->render_alignment_mixing.emplace();
    EXPECT_NE(a, b);
    b.delay->render_alignment_mixing.emplace();
    b.delay->render_alignment_mixing->downmix = false;
    EXPECT_NE(a, b);
    a.delay->render_alignment_mixing->downmix = false;
    EXPECT_EQ(a, b);

    a.comfort_noise = AEC3Config::ComfortNoise{std::numeric_limits<float>::quiet_NaN()};
    const AEC3Config copy = a;
    EXPECT_NE(copy, a);
    EXPECT_FALSE(copy == a);
}

TEST(WebRTCAecConfig, ChoosesTheAlternativeByName) {
    const auto aec3 = readJson<WebRTCAecConfig>(R"({"name":"AEC3","config":{"comfort_noise":{"noise_floor_dbfs":-60}}})");
    AEC3Config expected;
    expected.comfort_noise = AEC3Config::ComfortNoise{-60.0f};
    EXPECT_EQ(holds<AEC3Config>(aec3), expected);
    EXPECT_EQ(writeJson(aec3), R"({"name":"AEC3","config":{"comfort_noise":{"noise_floor_dbfs":-60.0}}})");

    const auto rnn = readJson<WebRTCAecConfig>(R"({"config":[],"extra":1,"name":"RNNAEC"})");
    EXPECT_EQ(holds<RNNAecConfig>(rnn), RNNAecConfig{});
    EXPECT_EQ(writeJson(rnn), R"({"name":"RNNAEC","config":{}})");
}

TEST(WebRTCAecConfig, UnregisteredNameIsKeptAsUnknownAndWrittenAsNothing) {
    for (const auto* text : {R"({"name":"rnnaec","config":{"stft_window":512}})", R"({"name":"NLMS"})",
                             R"({"name":"","config":5})"}) {
        const auto config = readJson<WebRTCAecConfig>(text);
        EXPECT_TRUE(std::holds_alternative<WebRTCAecConfig::Unknown>(config.value)) << text;
        EXPECT_EQ(writeJson(config), "{}");
    }
    EXPECT_EQ(holds<WebRTCAecConfig::Unknown>(readJson<WebRTCAecConfig>(R"({"name":"rnnaec"})")).name, "rnnaec");
    // A default choice holds Unknown with no name.
    EXPECT_EQ(WebRTCAecConfig{}, WebRTCAecConfig{WebRTCAecConfig::Unknown{}});
}

struct BadChoice {
    const char* name;
    const char* text;
    const char* error;
};

class WebRTCAecConfigBad : public ::testing::TestWithParam<BadChoice> {};

void PrintTo(const BadChoice& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(WebRTCAecConfigBad, FailsWithStructError) {
    try {
        readJson<WebRTCAecConfig>(GetParam().text);
        FAIL() << "no error";
    } catch (const StructCerealizationError& e) {
        EXPECT_STREQ(e.what(), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases,
    WebRTCAecConfigBad,
    ::testing::Values(
        BadChoice{"NoConfig", R"({"name":"RNNAEC"})", "JSON Parsing failed - provided NVP (config) not found"},
        BadChoice{"NoName", R"({"config":{}})", "JSON Parsing failed - provided NVP (name) not found"},
        BadChoice{"NameNotText", R"({"name":1,"config":{}})", "rapidjson internal assertion failure: IsString()"},
        BadChoice{"ConfigNotObject", R"({"name":"RNNAEC","config":7})", "rapidjson internal assertion failure: IsObject()"},
        BadChoice{"NullConfig", R"({"name":"AEC3","config":null})", "rapidjson internal assertion failure: IsObject()"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebRTCAecConfig, LoadingReplacesTheHeldAlternative) {
    WebRTCAecConfig config{readJson<AEC3Config>(kEveryAec3Member)};
    meta::JsonTextReader reader(R"({"name":"RNNAEC","config":{}})");
    loadJson(reader.archive(), config);
    EXPECT_EQ(config, WebRTCAecConfig{RNNAecConfig{}});

    WebRTCAecConfig same{readJson<AEC3Config>(kEveryAec3Member)};
    meta::JsonTextReader again(R"({"name":"AEC3","config":{"erle":{"min":1.5}}})");
    loadJson(again.archive(), same);
    AEC3Config expected;
    expected.erle.emplace().min = 1.5f;
    EXPECT_EQ(holds<AEC3Config>(same), expected);
}

TEST(WebRTCAecConfig, EqualityNeedsTheSameAlternative) {
    EXPECT_EQ(WebRTCAecConfig{WebRTCAecConfig::Unknown{"X"}}, WebRTCAecConfig{WebRTCAecConfig::Unknown{"X"}});
    EXPECT_NE(WebRTCAecConfig{WebRTCAecConfig::Unknown{"X"}}, WebRTCAecConfig{WebRTCAecConfig::Unknown{"Y"}});
    EXPECT_NE(WebRTCAecConfig{RNNAecConfig{}}, WebRTCAecConfig{AEC3Config{}});
    EXPECT_EQ(WebRTCAecConfig{AEC3Config{}}, WebRTCAecConfig{AEC3Config{}});
}

TEST(WebRTCAecConfig, RegistryMapsTagsBothWays) {
    EXPECT_EQ(webRTCAecConfigTag(0), "RNNAEC");
    EXPECT_EQ(webRTCAecConfigTag(1), "AEC3");
    EXPECT_EQ(webRTCAecConfigTag(2), std::nullopt);
    RNNAecConfig rnn;
    rnn.freq = 8000;
    WebRTCAecConfig::Variant value{rnn};
    EXPECT_FALSE(emplaceWebRTCAecConfig("aec3", value));
    EXPECT_EQ(std::get<RNNAecConfig>(value).freq, 8000);
    EXPECT_TRUE(emplaceWebRTCAecConfig("AEC3", value));
    EXPECT_EQ(value.index(), 1u);
}

TEST(WebRTCAecConfig, ListWritesUnknownAsEmptyObjectAndOneBadElementFailsTheDocument) {
    const SDKCommonConfig::WebRTC list{
        std::vector<WebRTCAecConfig>{{RNNAecConfig{}}, {WebRTCAecConfig::Unknown{"X"}}, {AEC3Config{}}}};
    EXPECT_EQ(writeJson(list), R"({"aec":[{"name":"RNNAEC","config":{}},{},{"name":"AEC3","config":{}}]})");

    EXPECT_THROW(readJson<SDKCommonConfig::WebRTC>(R"({"aec":[{"name":"AEC3","config":{}},{"name":"AEC3"}]})"),
                 StructCerealizationError);
    // A list that isn't one is only absent.
    EXPECT_FALSE(readJson<SDKCommonConfig::WebRTC>(R"({"aec":{}})").aec.has_value());
    EXPECT_FALSE(readJson<SDKCommonConfig::WebRTC>(R"({"aec":"RNNAEC"})").aec.has_value());
    EXPECT_FALSE(readJson<SDKCommonConfig::WebRTC>(R"({"aec":[1]})").aec.has_value());
}

TEST(WebRTCAecConfig, CerealEntryPointsMapTheSameDocument) {
    RNNAecConfig rnn;
    rnn.algorithm_name = "dtln";
    rnn.stft_window = 512;
    const WebRTCAecConfig config{rnn};
    std::ostringstream out;
    {
        cereal::JSONOutputArchive ar(out);
        ar(cereal::make_nvp("aec", config));
    }
    std::istringstream in(out.str());
    cereal::JSONInputArchive ar(in);
    WebRTCAecConfig read;
    ar(cereal::make_nvp("aec", read));
    EXPECT_EQ(read, config);
}

}  // namespace
}  // namespace vadiz
