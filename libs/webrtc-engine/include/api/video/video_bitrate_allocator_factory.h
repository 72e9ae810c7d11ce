#pragma once

// Makes a bit rate allocator for a configured codec. Owned by whoever sets
// up the media engine; may be called from any one thread at a time.

#include <memory>

#include "api/video/video_bitrate_allocator.h"
#include "api/video_codecs/video_codec.h"

namespace webrtc {

class VideoBitrateAllocatorFactory {
public:
  virtual ~VideoBitrateAllocatorFactory() = default;
  // Never null: a codec it knows nothing special about gets one layer.
  virtual std::unique_ptr<VideoBitrateAllocator> CreateVideoBitrateAllocator(const VideoCodec& codec) = 0;
};

}  // namespace webrtc
