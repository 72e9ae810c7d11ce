#pragma once

// H.264 through OpenH264: a constrained-baseline encoder (up to three
// temporal layers) and a decoder, both for Annex B byte streams.

#include <memory>
#include <vector>

#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_decoder.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

// "H264" constrained baseline level 3.1, packetization-mode 1.
std::vector<SdpVideoFormat> SupportedH264Codecs();

class H264Encoder {
public:
  static bool IsSupported();
  static bool SupportsScalabilityMode(ScalabilityMode mode);
  // The format's "packetization-mode" decides whether NAL units must fit a
  // packet (mode 0, also when the parameter is absent, as RFC 6184 says) or
  // may be fragmented (mode 1).
  static std::unique_ptr<VideoEncoder> Create(const SdpVideoFormat& format);
};

class H264Decoder {
public:
  static bool IsSupported();
  static std::unique_ptr<VideoDecoder> Create();
};

}  // namespace webrtc
