#pragma once

// What this client can do with the media server, sent with
// "allocate-consumer"; the server topology fills whichever members it knows.
// Every member is optional. Plain value, usable from any thread.

#include <cstdint>
#include <optional>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

struct Capabilities {
    std::optional<std::int32_t> maxH264Decoders;
    std::optional<std::int32_t> estimatedPerformanceIndex;
    std::optional<bool> audioMix;
    std::optional<bool> unifiedPlan;
    std::optional<bool> onDemandTracks;
    std::optional<bool> singleSession;
    std::optional<bool> csrcAccessible;
    std::optional<std::int32_t> videoTracksCount;
    std::optional<std::int32_t> producerNotificationDataChannelVersion;
    std::optional<std::int32_t> producerCommandDataChannelVersion;
    std::optional<std::int32_t> producerScreenDataChannelVersion;
    std::optional<std::int32_t> consumerScreenDataChannelVersion;
    std::optional<std::int32_t> animojiDataChannelVersion;
    std::optional<std::int32_t> asrDataChannelVersion;
    std::optional<bool> red;
    std::optional<bool> fastScreenShare;
    std::optional<bool> consumerFastScreenShare;
    std::optional<bool> consumerFastScreenShareQualityOnDemand;
    std::optional<bool> audioShare;

    friend bool operator==(const Capabilities&, const Capabilities&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, Capabilities& record);
void saveJson(cereal::JSONOutputArchive& ar, const Capabilities& record);

} // namespace vadiz::signaling
