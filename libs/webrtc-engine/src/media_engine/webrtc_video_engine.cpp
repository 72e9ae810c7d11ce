#include "media/engine/webrtc_video_engine.h"

#include <utility>

namespace cricket {

WebRtcVideoEngine::WebRtcVideoEngine(std::unique_ptr<webrtc::VideoEncoderFactory> encoder_factory,
                                     std::unique_ptr<webrtc::VideoDecoderFactory> decoder_factory,
                                     const webrtc::FieldTrialsView& trials)
    : m_encoderFactory(std::move(encoder_factory)), m_decoderFactory(std::move(decoder_factory)), m_trials(trials) {}

WebRtcVideoEngine::~WebRtcVideoEngine() = default;

}  // namespace cricket
