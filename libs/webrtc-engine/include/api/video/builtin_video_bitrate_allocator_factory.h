#pragma once

// The engine's bit rate allocators: one spatial layer, the total clamped to
// the codec's bounds and split over its temporal layers.

#include <memory>

#include "api/video/video_bitrate_allocator_factory.h"

namespace webrtc {

std::unique_ptr<VideoBitrateAllocatorFactory> CreateBuiltinVideoBitrateAllocatorFactory();

}  // namespace webrtc
