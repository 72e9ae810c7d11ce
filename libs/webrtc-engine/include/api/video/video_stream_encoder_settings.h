#pragma once

// What a VideoStreamEncoder is built with besides its config: where its
// encoder and bit rate allocator come from (both owned by the caller and
// outliving the encoder) and what the encoder may use.

#include "api/video/video_bitrate_allocator_factory.h"
#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc {

// When the sink hears about bit rate allocations.
enum class BitrateAllocationCallbackType {
  kVideoBitrateAllocation,
  // Only while the content is a screen.
  kVideoBitrateAllocationWhenScreenSharing,
  kVideoLayersAllocation,
};

struct VideoStreamEncoderSettings {
  explicit VideoStreamEncoderSettings(const VideoEncoder::Capabilities& capabilities) : capabilities(capabilities) {}

  // Measures CPU load from encode times rather than capture-to-send times.
  bool experiment_cpu_load_estimator = false;
  VideoEncoderFactory* encoder_factory = nullptr;
  VideoBitrateAllocatorFactory* bitrate_allocator_factory = nullptr;
  VideoEncoder::Capabilities capabilities;
};

}  // namespace webrtc
