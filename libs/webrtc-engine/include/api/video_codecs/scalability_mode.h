#pragma once

// Scalability modes of a video encoder, named as the W3C WebRTC-SVC modes:
// LxTy has x spatial and y temporal layers, S modes send the spatial layers
// as simulcast, "h" means 1.5:1 instead of 2:1 spatial scaling and _KEY modes
// make the spatial layers depend on each other only at key frames. Any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "absl/strings/string_view.h"

namespace webrtc {

enum class ScalabilityMode : uint8_t {
  kL1T1,
  kL1T2,
  kL1T3,
  kL2T1,
  kL2T1h,
  kL2T1_KEY,
  kL2T2,
  kL2T2h,
  kL2T2_KEY,
  kL2T2_KEY_SHIFT,
  kL2T3,
  kL2T3h,
  kL2T3_KEY,
  kL3T1,
  kL3T1h,
  kL3T1_KEY,
  kL3T2,
  kL3T2h,
  kL3T2_KEY,
  kL3T3,
  kL3T3h,
  kL3T3_KEY,
  kS2T1,
  kS2T1h,
  kS2T2,
  kS2T2h,
  kS2T3,
  kS2T3h,
  kS3T1,
  kS3T1h,
  kS3T2,
  kS3T2h,
  kS3T3,
  kS3T3h,
};

inline constexpr std::size_t kScalabilityModeCount = static_cast<std::size_t>(ScalabilityMode::kS3T3h) + 1;

namespace scalability_mode_detail {
// Indexed by the enumeration's value.
inline constexpr std::array<absl::string_view, kScalabilityModeCount> kNames = {
    "L1T1",     "L1T2",      "L1T3",          "L2T1",  "L2T1h",  "L2T1_KEY", "L2T2",     "L2T2h",
    "L2T2_KEY", "L2T2_KEY_SHIFT", "L2T3",     "L2T3h", "L2T3_KEY", "L3T1",   "L3T1h",    "L3T1_KEY",
    "L3T2",     "L3T2h",     "L3T2_KEY",      "L3T3",  "L3T3h",  "L3T3_KEY", "S2T1",     "S2T1h",
    "S2T2",     "S2T2h",     "S2T3",          "S2T3h", "S3T1",   "S3T1h",    "S3T2",     "S3T2h",
    "S3T3",     "S3T3h"};
}  // namespace scalability_mode_detail

// The mode's name, e.g. "L1T3"; empty for a value outside the enumeration.
constexpr absl::string_view ScalabilityModeToString(ScalabilityMode mode) {
  const auto index = static_cast<std::size_t>(mode);
  return index < kScalabilityModeCount ? scalability_mode_detail::kNames[index] : absl::string_view();
}

// Exact, case-sensitive match of a mode's name.
constexpr std::optional<ScalabilityMode> ScalabilityModeFromString(absl::string_view name) {
  for (std::size_t i = 0; i < kScalabilityModeCount; ++i) {
    if (scalability_mode_detail::kNames[i] == name) return static_cast<ScalabilityMode>(i);
  }
  return std::nullopt;
}

}  // namespace webrtc
