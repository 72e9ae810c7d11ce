#pragma once

#include "vadiz/config/config_fields.h"
#include "vadiz/config/sdk_topology_config.h"

namespace vadiz {

// The transport configurations known at one time: the one for every user and
// the one of the experiment the user takes part in, either may be missing.
// Built by the REST client, kept by the topology-based configuration cache.
// A plain value, any thread.
struct MarkedSDKTopologyConfigSet {
    std::optional<MarkedSDKTopologyConfig> base;
    std::optional<MarkedSDKTopologyConfig> experimental;

    friend bool operator==(const MarkedSDKTopologyConfigSet&, const MarkedSDKTopologyConfigSet&) = default;
};

VADIZ_CONFIG_RECORD_JSON(MarkedSDKTopologyConfigSet);
VADIZ_CONFIG_RECORD_CEREAL(MarkedSDKTopologyConfigSet);

}  // namespace vadiz
