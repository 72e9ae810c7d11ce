#pragma once

// VideoEncoderFactoryTemplate entry for VP9 profile 0 (libvpx).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/vp9/include/vp9.h"

namespace webrtc {

struct LibvpxVp9EncoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return VP9Encoder::SupportedFormats(); }
  static std::unique_ptr<VideoEncoder> CreateEncoder(const SdpVideoFormat& /*format*/) { return VP9Encoder::Create(); }
  static bool IsScalabilityModeSupported(ScalabilityMode mode) { return VP9Encoder::SupportsScalabilityMode(mode); }
};

}  // namespace webrtc
