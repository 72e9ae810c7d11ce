#include "config_record_json.h"

#include "vadiz/config/sdk_topology_config_set.h"

#include <algorithm>

#include "vadiz/meta/compact_json.h"

namespace vadiz {

namespace {

constexpr const char* kInvalidFieldTrialText = "JSON Saving error - invalid field trial";

// WebRTC joins the trials into one "name/value/" string, so a "/" in a value
// would smuggle in trials of its own.
bool isValidFieldTrials(const std::map<std::string, std::string>& trials) {
    return std::none_of(trials.begin(), trials.end(), [](const auto& entry) {
        return entry.second.find('/') != std::string::npos;
    });
}

VADIZ_CONFIG_FIELDS(CommonWebRTCConfig) {
    f("aec", r.aec);
}

VADIZ_CONFIG_FIELDS(WebSocketTimeouts) {
    f("reconnect_timeout_ms", r.reconnect_timeout_ms);
    f("idle_timeout_ms", r.idle_timeout_ms);
}

VADIZ_CONFIG_FIELDS(SDKTopologyConfigSet) {
    f("common", r.common);
    f("direct", r.direct);
    f("server", r.server);
}

VADIZ_CONFIG_FIELDS(MarkedSDKTopologyConfigSet) {
    f("common", r.common);
    f("direct", r.direct);
    f("server", r.server);
    f("marker", r.marker);
}

VADIZ_CONFIG_FIELDS(SDKConfigSetPair) {
    f("base", r.base);
    f("experimental", r.experimental);
}

}  // namespace

void loadJson(cereal::JSONInputArchive& ar, CommonSDKConfig& record) {
    record = CommonSDKConfig{};
    meta::readField(ar, "field_trials", record.field_trials);
    if (record.field_trials && !isValidFieldTrials(*record.field_trials)) {
        record.field_trials.reset();
    }
    meta::readField(ar, "max_packet_size", record.max_packet_size);
    meta::readField(ar, "webrtc", record.webrtc);
    meta::readField(ar, "websocket", record.websocket);
}

void saveJson(cereal::JSONOutputArchive& ar, const CommonSDKConfig& record) {
    if (record.field_trials && !isValidFieldTrials(*record.field_trials)) {
        throw StructCerealizationError(kInvalidFieldTrialText);
    }
    meta::writeField(ar, "field_trials", record.field_trials);
    meta::writeField(ar, "max_packet_size", record.max_packet_size);
    meta::writeField(ar, "webrtc", record.webrtc);
    meta::writeField(ar, "websocket", record.websocket);
}

VADIZ_CONFIG_RECORD_JSON_IMPL(CommonWebRTCConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(CommonWebRTCConfig)
VADIZ_CONFIG_RECORD_JSON_IMPL(WebSocketTimeouts)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(WebSocketTimeouts)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(CommonSDKConfig)
VADIZ_CONFIG_RECORD_JSON_IMPL(SDKTopologyConfigSet)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKTopologyConfigSet)
VADIZ_CONFIG_RECORD_JSON_IMPL(MarkedSDKTopologyConfigSet)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(MarkedSDKTopologyConfigSet)
VADIZ_CONFIG_RECORD_JSON_IMPL(SDKConfigSetPair)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKConfigSetPair)

const std::string_view kBuiltInSDKTopologyConfigText = R"({
  "common": {
    "field_trials": {
      "WebRTC-Aec3TransparentModeHmm": "Enabled",
      "WebRTC-Audio-AdaptivePtime": "Enabled,enabled:true,use_slow_adaptation:false,min_encoder_bitrate:16kbps",
      "WebRTC-Audio-Allocation": "min:32kbps,max:32kbps",
      "WebRTC-Audio-StableTargetAdaptation": "Enabled",
      "WebRTC-Bwe-LossBasedBweV2": "Enabled:true,CandidateFactors:1.02|1.0|0.95,DelayBasedCandidate:true,HigherBwBiasFactor:0.0,HigherLogBwBiasFactor:0.0,ObservationDurationLowerBound:250ms,InstantUpperBoundBwBalance:75kbps,BwRampupUpperBoundFactor:1000000.0,InstantUpperBoundTemporalWeightFactor:0.9,TemporalWeightFactor:0.9,MaxIncreaseFactor:1.3,NewtonStepSize:0.75,InherentLossUpperBoundBwBalance:75kbps,LossThresholdOfHighBandwidthPreference:0.15,NotIncreaseIfInherentLossLessThanAverageLoss:true,_20230522",
      "WebRTC-PcFactoryDefaultBitrates": "min:32kbps,start:300kbps,max:3000kbps",
      "WebRTC-RttMult": "Enabled-1.0,1000",
      "WebRTC-SpsPpsIdrIsH264Keyframe": "Enabled",
      "WebRTC-Video-QualityScaling": "Enabled-29,95,149,205,28,39,26,36,0.9995,0.9999,1",
      "WebRTC-TOVIMO-OpusNoLACE": "Enabled",
      "WebRTC-TOVIMO-DREDMinBitrate": "Enabled,48000",
      "WebRTC-TOVIMO-RecalculateDRED": "Disabled"
    }
  },
  "direct": {
    "use_dtx": true,
    "use_fec": true,
    "dred": 100,
    "opus_maxaveragebitrate": 64000,
    "video_adaptation_config": {
      "enable_switch_to_vpx": true,
      "scalability_mode": "L1T2",
      "bad_network": {"rttMsec": 1000, "lossPercent": 4},
      "good_network": {"rttMsec": 700, "lossPercent": 2},
      "enable_webrtc_resolution_adaptation": false
    }
  },
  "server": {
    "use_dtx": true,
    "use_fec": true,
    "dred": 100,
    "peer_connection_timeout_ms": -1,
    "video_adaptation_config": {
      "enable_switch_to_vpx": true,
      "scalability_mode": "L1T2",
      "bad_network": {"rttMsec": 1000, "lossPercent": 4},
      "good_network": {"rttMsec": 700, "lossPercent": 2},
      "enable_webrtc_resolution_adaptation": false
    }
  }
})";

SDKTopologyConfigSet builtInSDKTopologyConfig() {
    meta::JsonTextReader reader(kBuiltInSDKTopologyConfigText);
    SDKTopologyConfigSet config;
    loadJson(reader.archive(), config);
    return config;
}

}  // namespace vadiz
