#pragma once

// VideoDecoderFactoryTemplate entry for VP9 (libvpx).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/vp9/include/vp9.h"

namespace webrtc {

struct LibvpxVp9DecoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return VP9Decoder::SupportedFormats(); }
  static std::unique_ptr<VideoDecoder> CreateDecoder(const SdpVideoFormat& /*format*/) { return VP9Decoder::Create(); }
};

}  // namespace webrtc
