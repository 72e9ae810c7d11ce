#include "config_record_json.h"

#include "vadiz/config/marked_sdk_topology_config_set.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(MarkedSDKTopologyConfigSet) {
    f("base", r.base);
    f("experimental", r.experimental);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(MarkedSDKTopologyConfigSet)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(MarkedSDKTopologyConfigSet)

}  // namespace vadiz
