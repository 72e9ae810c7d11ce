#pragma once

// VideoDecoderFactoryTemplate entry for H.264 (OpenH264).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/h264/include/h264.h"

namespace webrtc {

struct OpenH264DecoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return SupportedH264Codecs(); }
  static std::unique_ptr<VideoDecoder> CreateDecoder(const SdpVideoFormat& /*format*/) { return H264Decoder::Create(); }
};

}  // namespace webrtc
