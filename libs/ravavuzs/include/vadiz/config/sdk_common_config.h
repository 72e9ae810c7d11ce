#pragma once

#include <map>
#include <string>
#include <vector>

#include "vadiz/config/config_fields.h"
#include "vadiz/config/webrtc_aec_config.h"

namespace vadiz {

// Transport settings shared by every call, whatever the topology. A plain
// value, any thread.
struct SDKCommonConfig {
    // WebRTC media settings of both topologies.
    struct WebRTC {
        std::optional<std::vector<WebRTCAecConfig>> aec;

        friend bool operator==(const WebRTC&, const WebRTC&) = default;
    };

    // Time-outs of the signaling WebSocket.
    struct WebSocket {
        config::OptInt reconnect_timeout_ms;
        config::OptInt idle_timeout_ms;

        friend bool operator==(const WebSocket&, const WebSocket&) = default;
    };

    // WebRTC field trials, trial name to its settings text, in name order.
    // WebRTC joins them into one "name/value/" string, so a value can't hold
    // "/": a document with such a value reads "field_trials" as empty, and
    // such a map refuses to be written.
    std::optional<std::map<std::string, std::string>> field_trials;
    config::OptInt max_packet_size;
    std::optional<WebRTC> webrtc;
    std::optional<WebSocket> websocket;

    friend bool operator==(const SDKCommonConfig&, const SDKCommonConfig&) = default;
};

inline constexpr const char* kInvalidFieldTrialText = "JSON Saving error - invalid field trial";

VADIZ_CONFIG_RECORD_JSON(SDKCommonConfig::WebRTC);
VADIZ_CONFIG_RECORD_CEREAL(SDKCommonConfig::WebRTC);
VADIZ_CONFIG_RECORD_JSON(SDKCommonConfig::WebSocket);
VADIZ_CONFIG_RECORD_CEREAL(SDKCommonConfig::WebSocket);
VADIZ_CONFIG_RECORD_JSON(SDKCommonConfig);
VADIZ_CONFIG_RECORD_CEREAL(SDKCommonConfig);

}  // namespace vadiz
