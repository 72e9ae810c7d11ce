#pragma once

// VideoEncoderFactoryTemplate entry for AV1 (libaom).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/av1/libaom_av1_encoder.h"

namespace webrtc {

struct LibaomAv1EncoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() {
    return {SdpVideoFormat("AV1", {}, {ScalabilityMode::kL1T1})};
  }
  static std::unique_ptr<VideoEncoder> CreateEncoder(const SdpVideoFormat& /*format*/) {
    return CreateLibaomAv1Encoder();
  }
  static bool IsScalabilityModeSupported(ScalabilityMode mode) {
    return LibaomAv1EncoderSupportsScalabilityMode(mode);
  }
};

}  // namespace webrtc
