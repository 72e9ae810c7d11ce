#pragma once

// What a participant sends and at which bitrates: carried by "accept-call" and
// "change-media-settings" and by the participant records the server sends.
// Every member is optional; an empty one is left out on the wire.
// Plain value, usable from any thread.

#include <cstdint>
#include <optional>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

struct MediaSettings {
    std::optional<bool> isAudioEnabled;
    std::optional<bool> isVideoEnabled;
    std::optional<bool> isDataEnabled;
    std::optional<bool> isScreenSharingEnabled;
    std::optional<bool> isFastScreenSharingEnabled;
    std::optional<bool> isAudioSharingEnabled;
    std::optional<bool> isAnimojiEnabled;
    std::optional<std::int64_t> audioBitrateBps;
    std::optional<std::int64_t> videoBitrateBps;

    friend bool operator==(const MediaSettings&, const MediaSettings&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, MediaSettings& record);
void saveJson(cereal::JSONOutputArchive& ar, const MediaSettings& record);

} // namespace vadiz::signaling
