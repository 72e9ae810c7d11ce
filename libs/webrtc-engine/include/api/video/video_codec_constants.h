#pragma once

// Upper bounds on video layering that codec settings and bit rate
// allocations are sized by.

#include <cstddef>

namespace webrtc {

inline constexpr std::size_t kMaxEncoderBuffers = 8;
inline constexpr std::size_t kMaxSimulcastStreams = 3;
inline constexpr std::size_t kMaxSpatialLayers = 5;
inline constexpr std::size_t kMaxTemporalStreams = 4;
inline constexpr std::size_t kMaxPreferredPixelFormats = 5;

}  // namespace webrtc
