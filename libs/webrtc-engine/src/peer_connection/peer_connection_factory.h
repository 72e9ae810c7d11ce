#pragma once

// The peer-connection factory over webrtcbin. Keeps what the media side
// needs (the threads, the task-queue factory, the field trials, the video
// codec factories, our builtin ones when none were given, and the Opus
// factories), makes peer connections on the signaling thread, and makes the
// local audio source and tracks. Its audio side (webrtc_engine::AudioState)
// links the audio device, the audio processing module and the playout mixer
// to the microphone sources and remote audio tracks. Reference counted; the
// application holds it, and so does every peer connection it made; any
// thread may call it.

#include <memory>
#include <mutex>

#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/field_trials_view.h"
#include "api/peer_connection_interface.h"
#include "api/task_queue/task_queue_factory.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc_engine {
class AudioState;
}  // namespace webrtc_engine

namespace webrtc {

class VideoEncoderFactory;
class VideoDecoderFactory;
class AudioDeviceModule;
inline namespace audio_layer {
class AudioFrameProcessor;
class AudioMixer;
class AudioProcessing;
}  // namespace audio_layer

class PeerConnectionFactory : public PeerConnectionFactoryInterface {
public:
  struct Dependencies {
    rtc::Thread* networkThread = nullptr;
    rtc::Thread* workerThread = nullptr;
    rtc::Thread* signalingThread = nullptr;
    std::unique_ptr<TaskQueueFactory> taskQueueFactory;
    std::unique_ptr<FieldTrialsView> fieldTrials;
    std::unique_ptr<VideoEncoderFactory> videoEncoderFactory;
    std::unique_ptr<VideoDecoderFactory> videoDecoderFactory;
    // Ours (builtin codecs, our mixer) when empty.
    rtc::scoped_refptr<AudioEncoderFactory> audioEncoderFactory;
    rtc::scoped_refptr<AudioDecoderFactory> audioDecoderFactory;
    rtc::scoped_refptr<AudioMixer> audioMixer;
    // Empty: no capture or playout.
    rtc::scoped_refptr<AudioDeviceModule> audioDeviceModule;
    // Empty: the microphone goes out unprocessed.
    rtc::scoped_refptr<AudioProcessing> audioProcessing;
    // Not owned.
    AudioFrameProcessor* audioFrameProcessor = nullptr;
    // Empty: every microphone-fed audio stream gets the microphone.
    rtc::scoped_refptr<AudioSendStreamFilter> audioSendStreamFilter;
    // Kept for the factory's life, otherwise unused.
    std::unique_ptr<CallFactoryInterface> callFactory;
    std::unique_ptr<RtcEventLogFactoryInterface> eventLogFactory;
    std::unique_ptr<cricket::MediaEngineInterface> mediaEngine;

    Dependencies();
    Dependencies(Dependencies&&) noexcept;
    ~Dependencies();
  };

  void SetOptions(const Options& options) override;
  RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> CreatePeerConnectionOrError(
      const PeerConnectionInterface::RTCConfiguration& configuration, PeerConnectionDependencies dependencies) override;
  rtc::scoped_refptr<AudioSourceInterface> CreateAudioSource(const cricket::AudioOptions& options) override;
  rtc::scoped_refptr<AudioTrackInterface> CreateAudioTrack(const std::string& id,
                                                           AudioSourceInterface* source) override;
  rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(rtc::scoped_refptr<VideoTrackSourceInterface> source,
                                                           const std::string& id) override;

  rtc::Thread* signaling_thread() const { return m_dependencies.signalingThread; }
  rtc::Thread* worker_thread() const { return m_dependencies.workerThread; }
  rtc::Thread* network_thread() const { return m_dependencies.networkThread; }
  TaskQueueFactory* task_queue_factory() const { return m_dependencies.taskQueueFactory.get(); }
  // Null when none was given.
  const FieldTrialsView* field_trials() const { return m_dependencies.fieldTrials.get(); }
  VideoEncoderFactory* video_encoder_factory() const { return m_dependencies.videoEncoderFactory.get(); }
  VideoDecoderFactory* video_decoder_factory() const { return m_dependencies.videoDecoderFactory.get(); }
  webrtc_engine::AudioState& audio_state() const { return *m_audioState; }
  // The mixer in use (ours when none was given); the module as given.
  rtc::scoped_refptr<AudioMixer> audio_mixer() const;
  rtc::scoped_refptr<AudioProcessing> audio_processing() const;

protected:
  explicit PeerConnectionFactory(Dependencies dependencies);
  ~PeerConnectionFactory() override;

private:
  Dependencies m_dependencies;
  const rtc::scoped_refptr<AudioEncoderFactory> m_audioEncoderFactory;
  const rtc::scoped_refptr<AudioDecoderFactory> m_audioDecoderFactory;
  mutable std::mutex m_optionsMutex;
  Options m_options;
  std::unique_ptr<webrtc_engine::AudioState> m_audioState;
  // One per peer connection made with an observer; kept until the factory
  // goes, which is after every peer connection.
};

}  // namespace webrtc
