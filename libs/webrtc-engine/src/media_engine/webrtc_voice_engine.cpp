#include "media/engine/webrtc_voice_engine.h"

#include <utility>

namespace cricket {

WebRtcVoiceEngine::WebRtcVoiceEngine(webrtc::TaskQueueFactory* task_queue_factory, webrtc::AudioDeviceModule* adm,
                                     rtc::scoped_refptr<webrtc::AudioEncoderFactory> encoder_factory,
                                     rtc::scoped_refptr<webrtc::AudioDecoderFactory> decoder_factory,
                                     rtc::scoped_refptr<webrtc::AudioMixer> audio_mixer,
                                     rtc::scoped_refptr<webrtc::AudioProcessing> audio_processing,
                                     webrtc::AudioFrameProcessor* audio_frame_processor,
                                     rtc::scoped_refptr<webrtc::AudioSendStreamFilter> send_stream_filter,
                                     const webrtc::FieldTrialsView& trials)
    : m_taskQueueFactory(task_queue_factory),
      m_adm(adm),
      m_encoderFactory(std::move(encoder_factory)),
      m_decoderFactory(std::move(decoder_factory)),
      m_mixer(std::move(audio_mixer)),
      m_processing(std::move(audio_processing)),
      m_frameProcessor(audio_frame_processor),
      m_filter(std::move(send_stream_filter)),
      m_trials(trials) {}

WebRtcVoiceEngine::~WebRtcVoiceEngine() = default;

}  // namespace cricket
