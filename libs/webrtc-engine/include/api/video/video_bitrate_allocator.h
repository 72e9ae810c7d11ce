#pragma once

// Splits a stream's total target bit rate over its spatial and temporal
// layers. One allocator per configured encoder; used on the encoder queue.

#include <cstdint>

#include "api/units/data_rate.h"
#include "api/video/video_bitrate_allocation.h"

namespace webrtc {

struct VideoBitrateAllocationParameters {
  VideoBitrateAllocationParameters(uint32_t total_bitrate_bps, uint32_t framerate)
      : total_bitrate(DataRate::BitsPerSec(total_bitrate_bps)), stable_bitrate(total_bitrate),
        framerate(static_cast<double>(framerate)) {}
  VideoBitrateAllocationParameters(DataRate total_bitrate, double framerate)
      : total_bitrate(total_bitrate), stable_bitrate(total_bitrate), framerate(framerate) {}
  VideoBitrateAllocationParameters(DataRate total_bitrate, DataRate stable_bitrate, double framerate)
      : total_bitrate(total_bitrate), stable_bitrate(stable_bitrate), framerate(framerate) {}

  DataRate total_bitrate;
  DataRate stable_bitrate;
  double framerate = 0;
};

class VideoBitrateAllocator {
public:
  virtual ~VideoBitrateAllocator() = default;

  virtual VideoBitrateAllocation GetAllocation(uint32_t total_bitrate_bps, uint32_t framerate) {
    return Allocate(VideoBitrateAllocationParameters(total_bitrate_bps, framerate));
  }
  virtual VideoBitrateAllocation Allocate(VideoBitrateAllocationParameters parameters) = 0;
};

}  // namespace webrtc
