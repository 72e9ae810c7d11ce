#pragma once

#include "vadiz/config/config_enums.h"
#include "vadiz/config/config_fields.h"

namespace vadiz {

// When and how the video adaptation controller degrades video on a bad
// network; it arrives inside the session settings of each topology and the
// controller renders it into its log line. A plain value, any thread.
struct VideoAdaptationConfig {
    // Borders of one network state; both members required.
    struct NetworkThresholds {
        std::int32_t rttMsec = 0;
        std::int32_t lossPercent = 0;

        friend bool operator==(const NetworkThresholds&, const NetworkThresholds&) = default;
    };

    config::OptInt adaptation_switch_on_delay_sec;
    config::OptInt adaptation_switch_off_delay_sec;
    config::OptBool enable_switch_to_vpx;
    std::optional<ScalabilityMode> scalability_mode;
    NetworkThresholds bad_network;
    NetworkThresholds good_network;
    // The controller uses 320 and 640 pixels while these are empty.
    config::OptInt worst_net_frame_width;
    config::OptInt bad_net_frame_width;
    config::OptBool enable_webrtc_resolution_adaptation;

    friend bool operator==(const VideoAdaptationConfig&, const VideoAdaptationConfig&) = default;
};

using NetworkThresholds = VideoAdaptationConfig::NetworkThresholds;

VADIZ_CONFIG_RECORD_JSON(VideoAdaptationConfig::NetworkThresholds);
VADIZ_CONFIG_RECORD_CEREAL(VideoAdaptationConfig::NetworkThresholds);
VADIZ_CONFIG_RECORD_JSON(VideoAdaptationConfig);
VADIZ_CONFIG_RECORD_CEREAL(VideoAdaptationConfig);

}  // namespace vadiz
