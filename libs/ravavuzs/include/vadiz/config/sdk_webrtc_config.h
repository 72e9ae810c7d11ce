#pragma once

#include "vadiz/config/config_enums.h"
#include "vadiz/config/config_fields.h"
#include "vadiz/config/video_adaptation_config.h"

namespace vadiz {

// WebRTC session settings of one topology (direct, or through the media
// server), applied by the WebRTC session. Every member may be empty, and an
// empty one leaves the session's own default. A plain value, any thread.
struct SDKWebRTCConfig {
    config::OptInt audio_rtcp_report_interval_ms;
    config::OptInt video_rtcp_report_interval_ms;
    config::OptBool suspend_below_min_bitrate;
    config::OptBool prerenderer_smoothing;
    std::optional<BundlePolicy> streaming_bundling_policy;
    std::optional<RtcpMuxPolicy> rtcp_muxing_policy;
    config::OptBool disable_link_local_networks_ice;
    config::OptBool combined_audio_video_bwe;
    config::OptBool allow_codec_switching;
    config::OptBool use_dtx;
    config::OptBool use_fec;
    config::OptBool use_red;
    // While set, the session sends no RED whatever use_red says.
    config::OptInt dred;
    config::OptInt opus_maxaveragebitrate;
    config::OptInt ice_connection_receiving_timeout_ms;
    config::OptInt peer_connection_timeout_ms;
    std::optional<VideoAdaptationConfig> video_adaptation_config;

    friend bool operator==(const SDKWebRTCConfig&, const SDKWebRTCConfig&) = default;
};

VADIZ_CONFIG_RECORD_JSON(SDKWebRTCConfig);
VADIZ_CONFIG_RECORD_CEREAL(SDKWebRTCConfig);

}  // namespace vadiz
