#include "config_record_json.h"

#include "vadiz/config/sdk_topology_config.h"

#include "vadiz/meta/compact_json.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(SDKTopologyConfig) {
    f("common", r.common);
    f("direct", r.direct);
    f("server", r.server);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(SDKTopologyConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKTopologyConfig)

void loadJson(cereal::JSONInputArchive& ar, MarkedSDKTopologyConfig& record) {
    record = MarkedSDKTopologyConfig{};
    loadJson(ar, static_cast<SDKTopologyConfig&>(record));
    meta::readField(ar, "marker", record.marker);
}

void saveJson(cereal::JSONOutputArchive& ar, const MarkedSDKTopologyConfig& record) {
    saveJson(ar, static_cast<const SDKTopologyConfig&>(record));
    meta::writeField(ar, "marker", record.marker);
}

VADIZ_CONFIG_RECORD_CEREAL_IMPL(MarkedSDKTopologyConfig)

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

SDKTopologyConfig builtInSDKTopologyConfig() {
    meta::JsonTextReader reader(kBuiltInSDKTopologyConfigText);
    SDKTopologyConfig config;
    loadJson(reader.archive(), config);
    return config;
}

}  // namespace vadiz
