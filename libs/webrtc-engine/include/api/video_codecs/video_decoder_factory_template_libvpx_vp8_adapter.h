#pragma once

// VideoDecoderFactoryTemplate entry for VP8 (libvpx).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/vp8/include/vp8.h"

namespace webrtc {

struct LibvpxVp8DecoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return {SdpVideoFormat("VP8")}; }
  static std::unique_ptr<VideoDecoder> CreateDecoder(const SdpVideoFormat& /*format*/) { return VP8Decoder::Create(); }
};

}  // namespace webrtc
