#pragma once

// Fixed values of the call metrics unit (vadiz::SdkMetricsImpl): the platform
// it names in its client statistics messages and its two reporting periods.
// Process-wide constants, read from any thread.

#include <chrono>
#include <string>

namespace vadiz::sdk_metrics {

// Copied into every client statistics data message.
extern const std::string kPlatform;

// The short and the long reporting period.
inline constexpr std::chrono::microseconds kShortInterval{1'000'000};
inline constexpr std::chrono::microseconds kLongInterval{60'000'000};

}  // namespace vadiz::sdk_metrics
