#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vadiz/config/aec3_config.h"
#include "vadiz/config/config_fields.h"
#include "vadiz/config/rnn_aec_config.h"

namespace vadiz {

// The echo canceller a configuration asks for, by name: the neural one
// ("RNNAEC") or WebRTC's AEC3 ("AEC3"), each with its parameters. A name this
// build doesn't know is kept as Unknown rather than refused, so a newer server
// can't break an older client. A plain value.
struct WebRTCAecConfig {
    struct Unknown {
        std::string name;

        friend bool operator==(const Unknown&, const Unknown&) = default;
    };

    using Variant = std::variant<RNNAecConfig, AEC3Config, Unknown>;

    Variant value{std::in_place_type<Unknown>};

    // Same alternative and equal values; two valueless variants are equal.
    friend bool operator==(const WebRTCAecConfig&, const WebRTCAecConfig&) = default;
};

// The tag registered for an alternative index; none for Unknown.
std::optional<std::string_view> webRTCAecConfigTag(std::size_t index);
// Replaces the held alternative by a fresh one (every member absent) of the
// alternative registered under `tag`; false, and nothing changed, for an
// unregistered tag. Exact, case-sensitive match. Any thread.
bool emplaceWebRTCAecConfig(std::string_view tag, WebRTCAecConfig::Variant& value);

// JSON: {"name": <tag>, "config": {...}}. Reading fails with
// vadiz::StructCerealizationError for a missing or non-text "name" and for a
// registered name without an object "config"; an unregistered name reads as
// Unknown. Unknown is written as nothing, so as {} inside a list.
VADIZ_CONFIG_RECORD_JSON(WebRTCAecConfig);
VADIZ_CONFIG_RECORD_CEREAL(WebRTCAecConfig);

}  // namespace vadiz
