#pragma once

#include "vadiz/config/config_enums.h"
#include "vadiz/config/config_fields.h"

namespace vadiz {

// Network state thresholds of the video adaptation rules; both required.
struct NetworkConditions {
    std::int32_t rttMsec = 0;
    std::int32_t lossPercent = 0;

    friend bool operator==(const NetworkConditions&, const NetworkConditions&) = default;
};

// When and how the video adaptation controller degrades video on a bad
// network. The controller renders it into its log line. A plain value.
struct VideoAdaptationConfig {
    config::OptInt adaptation_switch_on_delay_sec;
    config::OptInt adaptation_switch_off_delay_sec;
    config::OptBool enable_switch_to_vpx;
    std::optional<ScalabilityMode> scalability_mode;
    NetworkConditions bad_network;
    NetworkConditions good_network;
    config::OptInt worst_net_frame_width;
    config::OptInt bad_net_frame_width;
    config::OptBool enable_webrtc_resolution_adaptation;

    friend bool operator==(const VideoAdaptationConfig&, const VideoAdaptationConfig&) = default;
};

VADIZ_CONFIG_RECORD_JSON(NetworkConditions);
VADIZ_CONFIG_RECORD_CEREAL(NetworkConditions);
VADIZ_CONFIG_RECORD_JSON(VideoAdaptationConfig);
VADIZ_CONFIG_RECORD_CEREAL(VideoAdaptationConfig);

}  // namespace vadiz
