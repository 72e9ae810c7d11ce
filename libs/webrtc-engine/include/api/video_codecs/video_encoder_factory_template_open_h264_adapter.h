#pragma once

// VideoEncoderFactoryTemplate entry for H.264 (OpenH264).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/h264/include/h264.h"

namespace webrtc {

struct OpenH264EncoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return SupportedH264Codecs(); }
  static std::unique_ptr<VideoEncoder> CreateEncoder(const SdpVideoFormat& format) { return H264Encoder::Create(format); }
  static bool IsScalabilityModeSupported(ScalabilityMode mode) { return H264Encoder::SupportsScalabilityMode(mode); }
};

}  // namespace webrtc
