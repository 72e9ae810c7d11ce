#pragma once

// Makes video decoders for SDP formats and says which formats it can
// decode. Owned by whoever sets up the media engine; its methods may be
// called from any one thread at a time.

#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_decoder.h"

namespace webrtc {

class VideoDecoderFactory {
public:
  struct CodecSupport {
    bool is_supported = false;
    bool is_power_efficient = false;
  };

  virtual ~VideoDecoderFactory() = default;

  virtual std::vector<SdpVideoFormat> GetSupportedFormats() const = 0;

  // Unsupported when reference scaling is asked for, otherwise supported
  // when the format is the same codec as an advertised one.
  virtual CodecSupport QueryCodecSupport(const SdpVideoFormat& format, bool reference_scaling) const;

  // Null for a format this factory does not decode.
  virtual std::unique_ptr<VideoDecoder> CreateVideoDecoder(const SdpVideoFormat& format) = 0;
};

}  // namespace webrtc
