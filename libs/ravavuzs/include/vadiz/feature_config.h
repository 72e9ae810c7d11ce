#pragma once

// The SDK's feature switches, set by the application at initialisation.
// Plain value, copied freely. Switches that only later parts of the SDK read
// are carried unnamed until those parts exist.

#include <array>
#include <cstdint>

namespace vadiz {

struct FeatureConfig {
    // Randomise the process's processor mask at initialisation.
    bool customProcessAffinity = false;
    std::array<bool, 3> passedOnSwitches{};
    // Screen frames may take the fast path over RTP.
    bool enableFastScreencastOverRtp = false;
    std::array<bool, 2> passedOnEnabledSwitches{true, true};
    // At most this many remote video streams are asked of the media server.
    std::int64_t maxDisplayLayoutStreams = 32;
    // Signaling capabilities announced to the server.
    std::array<bool, 6> capabilities{true, true, true, true, true, false};
};

}  // namespace vadiz
