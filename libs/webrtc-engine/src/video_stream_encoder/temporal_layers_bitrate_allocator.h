#pragma once

// The builtin bit rate allocator: one spatial layer whose total is clamped
// to the codec's maximum and split over its temporal layers (the base
// layer gets the largest share, as its frames are the ones all others
// build on). Made by the builtin factory per configured encoder; used on
// the encoder queue.

#include "api/video/video_bitrate_allocator.h"
#include "api/video_codecs/video_codec.h"

namespace webrtc_engine {

class TemporalLayersBitrateAllocator final : public webrtc::VideoBitrateAllocator {
public:
  explicit TemporalLayersBitrateAllocator(const webrtc::VideoCodec& codec);

  webrtc::VideoBitrateAllocation Allocate(webrtc::VideoBitrateAllocationParameters parameters) override;

private:
  const uint32_t m_maxBitrateBps;
  const int m_temporalLayers;
};

}  // namespace webrtc_engine
