#pragma once

// Lays out the encoded streams of a send stream for a given input size: one
// stream at the input size (divided by the layer's scale-down factor) with
// the rates, frame rate and QP ceiling the config's layer asks for, and
// defaults where it asks for nothing. Screen content gets screen-sharing
// defaults (a low frame rate, a high QP ceiling). Shared by the owner and
// the encoder queue through scoped_refptr; holds no mutable state.

#include <string>
#include <vector>

#include "video/config/video_encoder_config.h"

namespace cricket {

class EncoderStreamFactory : public webrtc::VideoEncoderConfig::VideoStreamFactoryInterface {
public:
  // `max_qp` is used for layers that set none (-1 leaves the codec default).
  EncoderStreamFactory(std::string codec_name, int max_qp, bool is_screenshare, bool conference_mode);

  std::vector<webrtc::VideoStream> CreateEncoderStreams(int frame_width, int frame_height,
                                                        const webrtc::VideoEncoderConfig& encoder_config) override;

private:
  const std::string m_codecName;
  const int m_maxQp;
  const bool m_isScreenshare;
  const bool m_conferenceMode;
};

}  // namespace cricket
