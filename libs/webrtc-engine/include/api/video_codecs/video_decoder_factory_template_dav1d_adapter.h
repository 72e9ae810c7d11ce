#pragma once

// VideoDecoderFactoryTemplate entry for AV1 (dav1d).

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "modules/video_coding/codecs/av1/dav1d_decoder.h"

namespace webrtc {

struct Dav1dDecoderTemplateAdapter {
  static std::vector<SdpVideoFormat> SupportedFormats() { return {SdpVideoFormat("AV1")}; }
  static std::unique_ptr<VideoDecoder> CreateDecoder(const SdpVideoFormat& /*format*/) { return CreateDav1dDecoder(); }
};

}  // namespace webrtc
