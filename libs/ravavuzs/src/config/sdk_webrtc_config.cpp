#include "config_record_json.h"

#include "vadiz/config/sdk_webrtc_config.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(SDKWebRTCConfig) {
    f("audio_rtcp_report_interval_ms", r.audio_rtcp_report_interval_ms);
    f("video_rtcp_report_interval_ms", r.video_rtcp_report_interval_ms);
    f("suspend_below_min_bitrate", r.suspend_below_min_bitrate);
    f("prerenderer_smoothing", r.prerenderer_smoothing);
    f("streaming_bundling_policy", r.streaming_bundling_policy);
    f("rtcp_muxing_policy", r.rtcp_muxing_policy);
    f("disable_link_local_networks_ice", r.disable_link_local_networks_ice);
    f("combined_audio_video_bwe", r.combined_audio_video_bwe);
    f("allow_codec_switching", r.allow_codec_switching);
    f("use_dtx", r.use_dtx);
    f("use_fec", r.use_fec);
    f("use_red", r.use_red);
    f("dred", r.dred);
    f("opus_maxaveragebitrate", r.opus_maxaveragebitrate);
    f("ice_connection_receiving_timeout_ms", r.ice_connection_receiving_timeout_ms);
    f("peer_connection_timeout_ms", r.peer_connection_timeout_ms);
    f("video_adaptation_config", r.video_adaptation_config);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(SDKWebRTCConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SDKWebRTCConfig)

}  // namespace vadiz
