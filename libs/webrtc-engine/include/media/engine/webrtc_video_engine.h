#pragma once

// The video engine's parts: the video encoder and decoder factories. The
// peer-connection factory takes them out when it is made from a media
// engine holding this one; empty factories mean ours.

#include <memory>

#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "media/base/media_engine.h"

namespace webrtc {
class FieldTrialsView;
}  // namespace webrtc

namespace cricket {

class WebRtcVideoEngine : public VideoEngineInterface {
public:
  // The field trials are not owned and must outlive the engine.
  WebRtcVideoEngine(std::unique_ptr<webrtc::VideoEncoderFactory> encoder_factory,
                    std::unique_ptr<webrtc::VideoDecoderFactory> decoder_factory,
                    const webrtc::FieldTrialsView& trials);
  ~WebRtcVideoEngine() override;

  // Hand the factories over; empty afterwards.
  std::unique_ptr<webrtc::VideoEncoderFactory> TakeEncoderFactory() { return std::move(m_encoderFactory); }
  std::unique_ptr<webrtc::VideoDecoderFactory> TakeDecoderFactory() { return std::move(m_decoderFactory); }
  const webrtc::FieldTrialsView& trials() const { return m_trials; }

private:
  std::unique_ptr<webrtc::VideoEncoderFactory> m_encoderFactory;
  std::unique_ptr<webrtc::VideoDecoderFactory> m_decoderFactory;
  const webrtc::FieldTrialsView& m_trials;
};

}  // namespace cricket
