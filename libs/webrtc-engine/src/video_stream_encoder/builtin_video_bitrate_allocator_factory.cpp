#include "api/video/builtin_video_bitrate_allocator_factory.h"

#include "video_stream_encoder/temporal_layers_bitrate_allocator.h"

namespace webrtc {

namespace {

class BuiltinVideoBitrateAllocatorFactory final : public VideoBitrateAllocatorFactory {
public:
  std::unique_ptr<VideoBitrateAllocator> CreateVideoBitrateAllocator(const VideoCodec& codec) override {
    return std::make_unique<webrtc_engine::TemporalLayersBitrateAllocator>(codec);
  }
};

}  // namespace

std::unique_ptr<VideoBitrateAllocatorFactory> CreateBuiltinVideoBitrateAllocatorFactory() {
  return std::make_unique<BuiltinVideoBitrateAllocatorFactory>();
}

}  // namespace webrtc
