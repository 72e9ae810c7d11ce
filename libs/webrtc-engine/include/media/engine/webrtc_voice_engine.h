#pragma once

// The voice engine's parts: the audio device, the Opus codec factories, the
// playout mixer, the audio processing module, the processor of captured
// frames and the send-stream filter. The peer-connection factory takes them
// out when it is made from a media engine holding this one. Created and
// handed over on one thread; not used after that.

#include "api/audio/audio_device.h"
#include "api/audio/audio_frame_processor.h"
#include "api/audio/audio_mixer.h"
#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/scoped_refptr.h"
#include "call/audio_send_stream_filter.h"
#include "media/base/media_engine.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
class FieldTrialsView;
class TaskQueueFactory;
}  // namespace webrtc

namespace cricket {

class WebRtcVoiceEngine : public VoiceEngineInterface {
public:
  // The device module is shared (a reference is taken); the frame processor
  // and the field trials are not owned and must outlive the factory made
  // from this engine. Any of the shared parts may be null: no device means
  // no capture or playout, no codec factories or mixer means ours, no
  // processing module means the microphone is sent unprocessed, no filter
  // means every microphone-fed stream gets the microphone.
  WebRtcVoiceEngine(webrtc::TaskQueueFactory* task_queue_factory, webrtc::AudioDeviceModule* adm,
                    rtc::scoped_refptr<webrtc::AudioEncoderFactory> encoder_factory,
                    rtc::scoped_refptr<webrtc::AudioDecoderFactory> decoder_factory,
                    rtc::scoped_refptr<webrtc::AudioMixer> audio_mixer,
                    rtc::scoped_refptr<webrtc::AudioProcessing> audio_processing,
                    webrtc::AudioFrameProcessor* audio_frame_processor,
                    rtc::scoped_refptr<webrtc::AudioSendStreamFilter> send_stream_filter,
                    const webrtc::FieldTrialsView& trials);
  ~WebRtcVoiceEngine() override;

  const rtc::scoped_refptr<webrtc::AudioDeviceModule>& adm() const { return m_adm; }
  const rtc::scoped_refptr<webrtc::AudioEncoderFactory>& encoder_factory() const { return m_encoderFactory; }
  const rtc::scoped_refptr<webrtc::AudioDecoderFactory>& decoder_factory() const { return m_decoderFactory; }
  const rtc::scoped_refptr<webrtc::AudioMixer>& audio_mixer() const { return m_mixer; }
  const rtc::scoped_refptr<webrtc::AudioProcessing>& audio_processing() const { return m_processing; }
  webrtc::AudioFrameProcessor* audio_frame_processor() const { return m_frameProcessor; }
  const rtc::scoped_refptr<webrtc::AudioSendStreamFilter>& send_stream_filter() const { return m_filter; }
  webrtc::TaskQueueFactory* task_queue_factory() const { return m_taskQueueFactory; }
  const webrtc::FieldTrialsView& trials() const { return m_trials; }

private:
  webrtc::TaskQueueFactory* const m_taskQueueFactory;
  const rtc::scoped_refptr<webrtc::AudioDeviceModule> m_adm;
  const rtc::scoped_refptr<webrtc::AudioEncoderFactory> m_encoderFactory;
  const rtc::scoped_refptr<webrtc::AudioDecoderFactory> m_decoderFactory;
  const rtc::scoped_refptr<webrtc::AudioMixer> m_mixer;
  const rtc::scoped_refptr<webrtc::AudioProcessing> m_processing;
  webrtc::AudioFrameProcessor* const m_frameProcessor;
  const rtc::scoped_refptr<webrtc::AudioSendStreamFilter> m_filter;
  const webrtc::FieldTrialsView& m_trials;
};

}  // namespace cricket
