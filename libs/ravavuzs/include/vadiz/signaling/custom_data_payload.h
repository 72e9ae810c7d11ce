#pragma once

// The payload of "custom-data": network figures this client measured, which
// the server passes on to the other participants. Plain values, any thread.

#include <optional>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

// Round-trip time and loss as the SDK measured them.
struct SdkNetworkStats {
    float rtt{};
    float loss{};

    // The figures travel as doubles rendered from floats, so equality allows
    // for the last digits: they count as equal below one step under 0.001f.
    friend bool operator==(const SdkNetworkStats& lhs, const SdkNetworkStats& rhs);
};

// The records of the network thresholds and of the server's messages call the
// pair by what it holds.
using NetworkFigures = SdkNetworkStats;
using NetworkStats = SdkNetworkStats;

struct CustomDataPayload {
    std::optional<SdkNetworkStats> sdk;

    friend bool operator==(const CustomDataPayload&, const CustomDataPayload&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
// The name the settings and custom-data messages use for the payload.
using CustomDataContent = CustomDataPayload;

void loadJson(cereal::JSONInputArchive& ar, SdkNetworkStats& record);
void saveJson(cereal::JSONOutputArchive& ar, const SdkNetworkStats& record);
void loadJson(cereal::JSONInputArchive& ar, CustomDataPayload& record);
void saveJson(cereal::JSONOutputArchive& ar, const CustomDataPayload& record);

} // namespace vadiz::signaling
