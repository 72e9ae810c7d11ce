#pragma once

// Makes video encoders for SDP formats and says which formats it can
// encode. Owned by whoever sets up the media engine; its methods may be
// called from any one thread at a time. An encoder selector, when the
// factory offers one, lets the owner switch the format mid-call.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/units/data_rate.h"
#include "api/video/render_resolution.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc {

class VideoEncoderFactory {
public:
  struct CodecSupport {
    bool is_supported = false;
    bool is_power_efficient = false;
  };

  // Asked by a send stream, on its encoder queue, whether to change encoders.
  class EncoderSelectorInterface {
  public:
    virtual ~EncoderSelectorInterface() = default;

    // The format the stream now encodes with.
    virtual void OnCurrentEncoder(const SdpVideoFormat& format) = 0;
    // A format to switch to, or none to keep the current one.
    virtual std::optional<SdpVideoFormat> OnAvailableBitrate(const DataRate& rate) = 0;
    virtual std::optional<SdpVideoFormat> OnResolutionChange(const RenderResolution& /*resolution*/) {
      return std::nullopt;
    }
    // The current encoder failed: a format to fall back to, if any.
    virtual std::optional<SdpVideoFormat> OnEncoderBroken() = 0;
  };

  virtual ~VideoEncoderFactory() = default;

  virtual std::vector<SdpVideoFormat> GetSupportedFormats() const = 0;
  // Every format an encoder exists for, also those not advertised.
  virtual std::vector<SdpVideoFormat> GetImplementations() const { return GetSupportedFormats(); }

  // Supported when the format is the same codec as an advertised one and,
  // with a scalability mode, that format lists the mode.
  virtual CodecSupport QueryCodecSupport(const SdpVideoFormat& format,
                                         std::optional<std::string> scalability_mode) const;

  // Null for a format this factory does not encode.
  virtual std::unique_ptr<VideoEncoder> CreateVideoEncoder(const SdpVideoFormat& format) = 0;

  // The caller owns the selector; null when the factory has none.
  virtual std::unique_ptr<EncoderSelectorInterface> GetEncoderSelector() const { return nullptr; }
};

}  // namespace webrtc
