#pragma once

// VP8 through libvpx: the encoder (up to three temporal layers) and the
// decoder.

#include <memory>
#include <vector>

#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_decoder.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

class VP8Encoder {
public:
  // "VP8" with the modes L1T1, L1T2, L1T3.
  static std::vector<SdpVideoFormat> SupportedFormats();
  static bool SupportsScalabilityMode(ScalabilityMode mode);
  static std::unique_ptr<VideoEncoder> Create();
};

class VP8Decoder {
public:
  static std::unique_ptr<VideoDecoder> Create();
};

}  // namespace webrtc
