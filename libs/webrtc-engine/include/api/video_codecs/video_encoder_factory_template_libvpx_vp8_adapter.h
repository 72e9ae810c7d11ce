#pragma once

// VideoEncoderFactoryTemplate entry for VP8 (libvpx).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/vp8/include/vp8.h"

namespace webrtc {

struct LibvpxVp8EncoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return VP8Encoder::SupportedFormats(); }
  static std::unique_ptr<VideoEncoder> CreateEncoder(const SdpVideoFormat& /*format*/) { return VP8Encoder::Create(); }
  static bool IsScalabilityModeSupported(ScalabilityMode mode) { return VP8Encoder::SupportsScalabilityMode(mode); }
};

}  // namespace webrtc
