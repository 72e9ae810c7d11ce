#include "config_record_json.h"

#include "vadiz/config/webrtc_aec_config.h"

#include "vadiz/meta/serialize_json_named_variant.h"

namespace vadiz {

namespace {

// The tag of each alternative in the variant's order; Unknown keeps the name
// of an echo canceller this build does not know.
constexpr meta::NamedVariantTags<WebRTCAecConfig::Variant> kAecTags{{"RNNAEC", "AEC3", ""}};

}  // namespace

std::optional<std::string_view> webRTCAecConfigTag(std::size_t index) {
    return kAecTags.tagOf(index);
}

bool emplaceWebRTCAecConfig(std::string_view tag, WebRTCAecConfig::Variant& value) {
    return meta::emplaceNamedAlternative(kAecTags, tag, value);
}

void loadJson(cereal::JSONInputArchive& ar, WebRTCAecConfig& record) {
    meta::readNamedVariant(ar, record.value, kAecTags, "name", "config");
}

void saveJson(cereal::JSONOutputArchive& ar, const WebRTCAecConfig& record) {
    meta::writeNamedVariant(ar, record.value, kAecTags, "name", "config");
}

VADIZ_CONFIG_RECORD_CEREAL_IMPL(WebRTCAecConfig)

}  // namespace vadiz
