#include "config_record_json.h"

#include "vadiz/config/webrtc_aec_config.h"

#include <array>
#include <type_traits>
#include <unordered_map>

namespace vadiz {

namespace {

using Emplacer = void (*)(WebRTCAecConfig::Variant&);

template <std::size_t Index>
void emplaceAlternative(WebRTCAecConfig::Variant& value) {
    value.emplace<Index>();
}

struct Registry {
    std::unordered_map<std::string_view, Emplacer> emplacers;
    std::array<std::string_view, 2> tags;
};

const Registry& registry() {
    static const Registry instance{
        {{"RNNAEC", &emplaceAlternative<0>}, {"AEC3", &emplaceAlternative<1>}},
        {"RNNAEC", "AEC3"},
    };
    return instance;
}

// Built before main, so readers on any thread only ever see it complete.
[[maybe_unused]] const Registry& registryAtStartup = registry();

template <class Alternative>
constexpr bool isTagged = !std::is_same_v<Alternative, WebRTCAecConfig::Unknown>;

}  // namespace

std::optional<std::string_view> webRTCAecConfigTag(std::size_t index) {
    const auto& tags = registry().tags;
    if (index >= tags.size()) {
        return std::nullopt;
    }
    return tags[index];
}

bool emplaceWebRTCAecConfig(std::string_view tag, WebRTCAecConfig::Variant& value) {
    const auto& emplacers = registry().emplacers;
    const auto it = emplacers.find(tag);
    if (it == emplacers.end()) {
        return false;
    }
    it->second(value);
    return true;
}

void loadJson(cereal::JSONInputArchive& ar, WebRTCAecConfig& record) {
    try {
        std::string name;
        meta::readField(ar, "name", name);
        if (!emplaceWebRTCAecConfig(name, record.value)) {
            record.value.emplace<WebRTCAecConfig::Unknown>(WebRTCAecConfig::Unknown{std::move(name)});
            return;
        }
        std::visit(
            [&ar](auto& alternative) {
                if constexpr (isTagged<std::decay_t<decltype(alternative)>>) {
                    meta::readField(ar, "config", alternative);
                }
            },
            record.value);
    } catch (const StructCerealizationError&) {
        throw;
    } catch (const cereal::Exception& e) {
        throw StructCerealizationError(e.what());
    }
}

void saveJson(cereal::JSONOutputArchive& ar, const WebRTCAecConfig& record) {
    if (record.value.valueless_by_exception()) {
        return;
    }
    const auto tag = webRTCAecConfigTag(record.value.index());
    if (!tag) {
        return;
    }
    meta::writeField(ar, "name", std::string(*tag));
    std::visit(
        [&ar](const auto& alternative) {
            if constexpr (isTagged<std::decay_t<decltype(alternative)>>) {
                meta::writeField(ar, "config", alternative);
            }
        },
        record.value);
}

VADIZ_CONFIG_RECORD_CEREAL_IMPL(WebRTCAecConfig)

}  // namespace vadiz
