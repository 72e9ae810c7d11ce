#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "vadiz/config/config_fields.h"
#include "vadiz/config/webrtc_aec_config.h"
#include "vadiz/config/webrtc_settings.h"

namespace vadiz {

// WebRTC settings shared by both topologies.
struct CommonWebRTCConfig {
    std::optional<std::vector<WebRTCAecConfig>> aec;

    friend bool operator==(const CommonWebRTCConfig&, const CommonWebRTCConfig&) = default;
};

// Time-outs of the signaling WebSocket.
struct WebSocketTimeouts {
    config::OptInt reconnect_timeout_ms;
    config::OptInt idle_timeout_ms;

    friend bool operator==(const WebSocketTimeouts&, const WebSocketTimeouts&) = default;
};

// Settings shared by every call. A field-trial value can't hold "/", the
// separator of WebRTC's own field-trial string: such a map reads as absent and
// refuses to be written.
struct CommonSDKConfig {
    std::optional<std::map<std::string, std::string>> field_trials;
    config::OptInt max_packet_size;
    std::optional<CommonWebRTCConfig> webrtc;
    std::optional<WebSocketTimeouts> websocket;

    friend bool operator==(const CommonSDKConfig&, const CommonSDKConfig&) = default;
};

// One call configuration document, as the REST client receives it: common
// settings and the session settings of each topology.
struct SDKTopologyConfigSet {
    CommonSDKConfig common;
    WebRTCSettings direct;
    WebRTCSettings server;

    friend bool operator==(const SDKTopologyConfigSet&, const SDKTopologyConfigSet&) = default;
};

// The same with the marker the server versions it by, as the topology-based
// configuration cache stores it.
struct MarkedSDKTopologyConfigSet {
    CommonSDKConfig common;
    WebRTCSettings direct;
    WebRTCSettings server;
    config::OptText marker;

    friend bool operator==(const MarkedSDKTopologyConfigSet&, const MarkedSDKTopologyConfigSet&) = default;
};

// The base configuration and the experimental one, either may be missing.
struct SDKConfigSetPair {
    std::optional<MarkedSDKTopologyConfigSet> base;
    std::optional<MarkedSDKTopologyConfigSet> experimental;

    friend bool operator==(const SDKConfigSetPair&, const SDKConfigSetPair&) = default;
};

VADIZ_CONFIG_RECORD_JSON(CommonWebRTCConfig);
VADIZ_CONFIG_RECORD_CEREAL(CommonWebRTCConfig);
VADIZ_CONFIG_RECORD_JSON(WebSocketTimeouts);
VADIZ_CONFIG_RECORD_CEREAL(WebSocketTimeouts);
VADIZ_CONFIG_RECORD_JSON(CommonSDKConfig);
VADIZ_CONFIG_RECORD_CEREAL(CommonSDKConfig);
VADIZ_CONFIG_RECORD_JSON(SDKTopologyConfigSet);
VADIZ_CONFIG_RECORD_CEREAL(SDKTopologyConfigSet);
VADIZ_CONFIG_RECORD_JSON(MarkedSDKTopologyConfigSet);
VADIZ_CONFIG_RECORD_CEREAL(MarkedSDKTopologyConfigSet);
VADIZ_CONFIG_RECORD_JSON(SDKConfigSetPair);
VADIZ_CONFIG_RECORD_CEREAL(SDKConfigSetPair);

// The configuration a client uses before the server has sent one (the
// topology-based configuration cache gives it the marker "000000").
extern const std::string_view kBuiltInSDKTopologyConfigText;
SDKTopologyConfigSet builtInSDKTopologyConfig();

}  // namespace vadiz
