#pragma once

#include <string_view>

#include "vadiz/config/config_fields.h"
#include "vadiz/config/sdk_common_config.h"
#include "vadiz/config/sdk_webrtc_config.h"

namespace vadiz {

// One transport configuration as the server sends it: the shared settings and
// the session settings of each topology, all three required. A plain value,
// any thread.
struct SDKTopologyConfig {
    SDKCommonConfig common;
    SDKWebRTCConfig direct;
    SDKWebRTCConfig server;

    friend bool operator==(const SDKTopologyConfig&, const SDKTopologyConfig&) = default;
};

// The same with the marker of the server configuration it came from, in one
// JSON object after the three sections; the topology-based configuration
// cache keeps its files in this form.
struct MarkedSDKTopologyConfig : SDKTopologyConfig {
    config::OptText marker;

    friend bool operator==(const MarkedSDKTopologyConfig&, const MarkedSDKTopologyConfig&) = default;
};

VADIZ_CONFIG_RECORD_JSON(SDKTopologyConfig);
VADIZ_CONFIG_RECORD_CEREAL(SDKTopologyConfig);
VADIZ_CONFIG_RECORD_JSON(MarkedSDKTopologyConfig);
VADIZ_CONFIG_RECORD_CEREAL(MarkedSDKTopologyConfig);

// The marker of the built-in default; a configuration carrying it is never
// written to a file.
inline constexpr std::string_view kBuiltInSDKTopologyConfigMarker = "000000";

// The configuration used while no server configuration is known: the text the
// program carries, and that text read as a record.
extern const std::string_view kBuiltInSDKTopologyConfigText;
SDKTopologyConfig builtInSDKTopologyConfig();

}  // namespace vadiz
