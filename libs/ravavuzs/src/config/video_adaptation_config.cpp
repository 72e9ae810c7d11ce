#include "config_record_json.h"

#include "vadiz/config/video_adaptation_config.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(VideoAdaptationConfig::NetworkThresholds) {
    f("rttMsec", r.rttMsec);
    f("lossPercent", r.lossPercent);
}

VADIZ_CONFIG_FIELDS(VideoAdaptationConfig) {
    f("adaptation_switch_on_delay_sec", r.adaptation_switch_on_delay_sec);
    f("adaptation_switch_off_delay_sec", r.adaptation_switch_off_delay_sec);
    f("enable_switch_to_vpx", r.enable_switch_to_vpx);
    f("scalability_mode", r.scalability_mode);
    f("bad_network", r.bad_network);
    f("good_network", r.good_network);
    f("worst_net_frame_width", r.worst_net_frame_width);
    f("bad_net_frame_width", r.bad_net_frame_width);
    f("enable_webrtc_resolution_adaptation", r.enable_webrtc_resolution_adaptation);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(VideoAdaptationConfig::NetworkThresholds)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(VideoAdaptationConfig::NetworkThresholds)
VADIZ_CONFIG_RECORD_JSON_IMPL(VideoAdaptationConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(VideoAdaptationConfig)

}  // namespace vadiz
