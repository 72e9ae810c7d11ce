#pragma once

// What the encoder selector of our video encoder factories asks of the video
// adaptation: it reports the formats the factory supports and the encoder
// WebRTC uses, and asks whether WebRTC should switch encoders. The WebRTC
// session owns the implementation; the factories hold it only through a weak
// reference and skip the call once it is gone. Called on WebRTC's encoder
// threads, so implementations synchronise themselves.

#include <optional>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"

namespace vadiz::codecs {

class CodecAdaptation {
public:
  // Once, when the selector is created, with the factory's supported formats.
  virtual void chooseBadNetworkEncoder(const std::vector<webrtc::SdpVideoFormat>& supportedFormats) = 0;
  // On every new available bitrate or input resolution: a format makes WebRTC
  // switch to that encoder, empty keeps the current one.
  virtual std::optional<webrtc::SdpVideoFormat> provideEncoder() = 0;
  // Whenever WebRTC reports the encoder it uses.
  virtual void updateCurrentEncoder(const webrtc::SdpVideoFormat& format) = 0;

  virtual ~CodecAdaptation() = default;
};

}  // namespace vadiz::codecs
