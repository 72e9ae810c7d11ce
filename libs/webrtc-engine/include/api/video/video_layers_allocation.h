#pragma once

// What an encoder sends per layer (rate, size, frame rate), as the RTP
// layers-allocation header extension describes it. Plain value.

#include <cstdint>
#include <vector>

#include "api/units/data_rate.h"

namespace webrtc {

struct VideoLayersAllocation {
  static constexpr int kMaxSpatialIds = 4;

  struct SpatialLayer {
    friend bool operator==(const SpatialLayer&, const SpatialLayer&) = default;

    int rtp_stream_index = 0;
    int spatial_id = 0;
    // Cumulative target per temporal layer.
    std::vector<DataRate> target_bitrate_per_temporal_layer;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t frame_rate_fps = 0;
  };

  friend bool operator==(const VideoLayersAllocation&, const VideoLayersAllocation&) = default;

  int rtp_stream_index = 0;
  bool resolution_and_frame_rate_is_valid = false;
  std::vector<SpatialLayer> active_spatial_layers;
};

}  // namespace webrtc
