#include "peer_connection/peer_connection_factory.h"

#include <utility>

#include "api/audio/audio_device.h"
#include "api/audio/audio_frame_processor.h"
#include "api/audio/audio_mixer.h"
#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/call/call_factory_interface.h"
#include "api/create_peerconnection_factory.h"
#include "api/make_ref_counted.h"
#include "api/rtc_event_log/rtc_event_log_factory.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "audio_state/audio_state.h"
#include "audio_state/remote_audio_track_observer.h"
#include "call/audio_send_stream_filter.h"
#include "gst/gst_runtime.h"
#include "media/base/media_engine.h"
#include "media/engine/webrtc_video_engine.h"
#include "media/engine/webrtc_voice_engine.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "pc/audio_track.h"
#include "pc/local_audio_source.h"
#include "pc/video_track.h"
#include "peer_connection/peer_connection.h"
#include "rtc_base/thread.h"

namespace webrtc {

PeerConnectionFactory::Dependencies::Dependencies() = default;
PeerConnectionFactory::Dependencies::Dependencies(Dependencies&&) noexcept = default;
PeerConnectionFactory::Dependencies::~Dependencies() = default;

PeerConnectionFactory::PeerConnectionFactory(Dependencies dependencies)
    : m_dependencies(std::move(dependencies)),
      m_audioEncoderFactory(m_dependencies.audioEncoderFactory ? m_dependencies.audioEncoderFactory
                                                               : CreateBuiltinAudioEncoderFactory()),
      m_audioDecoderFactory(m_dependencies.audioDecoderFactory ? m_dependencies.audioDecoderFactory
                                                               : CreateBuiltinAudioDecoderFactory()) {
  // Without codec factories of the caller's, ours do.
  if (!m_dependencies.videoEncoderFactory) m_dependencies.videoEncoderFactory = CreateBuiltinVideoEncoderFactory();
  if (!m_dependencies.videoDecoderFactory) m_dependencies.videoDecoderFactory = CreateBuiltinVideoDecoderFactory();
  webrtc_engine::AudioState::Config audio;
  audio.workerThread = m_dependencies.workerThread;
  audio.audioDeviceModule = m_dependencies.audioDeviceModule;
  audio.audioProcessing = m_dependencies.audioProcessing;
  audio.audioMixer = m_dependencies.audioMixer;
  audio.audioFrameProcessor = m_dependencies.audioFrameProcessor;
  m_audioState = std::make_unique<webrtc_engine::AudioState>(std::move(audio));
}

PeerConnectionFactory::~PeerConnectionFactory() {
  // The device stops calling into the audio side before anything it reaches
  // goes away.
  m_audioState.reset();
  gst::GstRuntime::ReleaseIdleThreads();
}

rtc::scoped_refptr<AudioMixer> PeerConnectionFactory::audio_mixer() const {
  return m_audioState->mixer();
}

rtc::scoped_refptr<AudioProcessing> PeerConnectionFactory::audio_processing() const {
  return m_audioState->audioProcessing();
}

void PeerConnectionFactory::SetOptions(const Options& options) {
  std::lock_guard lock(m_optionsMutex);
  m_options = options;
}

RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> PeerConnectionFactory::CreatePeerConnectionOrError(
    const PeerConnectionInterface::RTCConfiguration& configuration, PeerConnectionDependencies dependencies) {
  PeerConnection::Environment environment;
  environment.signalingThread = m_dependencies.signalingThread;
  {
    std::lock_guard lock(m_optionsMutex);
    environment.networkIgnoreMask = m_options.network_ignore_mask;
  }
  environment.media.videoEncoderFactory = m_dependencies.videoEncoderFactory.get();
  environment.media.videoDecoderFactory = m_dependencies.videoDecoderFactory.get();
  environment.media.audioEncoderFactory = m_audioEncoderFactory;
  environment.media.audioDecoderFactory = m_audioDecoderFactory;
  environment.media.audioSendStreamFilter = m_dependencies.audioSendStreamFilter;
  environment.media.factoryOwner = rtc::scoped_refptr<rtc::RefCountInterface>(this);
  PeerConnectionObserver* observer = dependencies.observer;
  if (observer != nullptr) {
    // Remote audio tracks join the playout mix on their way to the caller;
    // the relay lives as long as its peer connection.
    auto relay = std::make_shared<webrtc_engine::RemoteAudioTrackObserver>(observer, m_audioState.get());
    observer = relay.get();
    environment.observerOwner = std::move(relay);
  }
  return m_dependencies.signalingThread->BlockingCall(
      [&] { return PeerConnection::Create(environment, configuration, observer); });
}

rtc::scoped_refptr<AudioSourceInterface> PeerConnectionFactory::CreateAudioSource(
    const cricket::AudioOptions& options) {
  auto source = LocalAudioSource::Create(&options);
  m_audioState->addLocalSource(source);
  return source;
}

rtc::scoped_refptr<AudioTrackInterface> PeerConnectionFactory::CreateAudioTrack(const std::string& id,
                                                                                AudioSourceInterface* source) {
  return AudioTrack::Create(id, rtc::scoped_refptr<AudioSourceInterface>(source));
}

rtc::scoped_refptr<VideoTrackInterface> PeerConnectionFactory::CreateVideoTrack(
    rtc::scoped_refptr<VideoTrackSourceInterface> source, const std::string& id) {
  return VideoTrack::Create(id, std::move(source), m_dependencies.workerThread);
}

rtc::scoped_refptr<PeerConnectionFactoryInterface> CreatePeerConnectionFactory(
    rtc::Thread* network_thread, rtc::Thread* worker_thread, rtc::Thread* signaling_thread,
    std::unique_ptr<TaskQueueFactory> task_queue_factory, std::unique_ptr<FieldTrialsView> field_trials,
    std::unique_ptr<VideoEncoderFactory> video_encoder_factory,
    std::unique_ptr<VideoDecoderFactory> video_decoder_factory) {
  if (signaling_thread == nullptr) signaling_thread = rtc::Thread::Current();
  if (signaling_thread == nullptr) return nullptr;
  if (!gst::GstRuntime::EnsureInitialized().empty()) return nullptr;
  gst::GstRuntime::WarmUpDtls();

  PeerConnectionFactory::Dependencies dependencies;
  dependencies.signalingThread = signaling_thread;
  dependencies.workerThread = worker_thread != nullptr ? worker_thread : signaling_thread;
  dependencies.networkThread = network_thread != nullptr ? network_thread : dependencies.workerThread;
  dependencies.taskQueueFactory = std::move(task_queue_factory);
  dependencies.fieldTrials = std::move(field_trials);
  dependencies.videoEncoderFactory = std::move(video_encoder_factory);
  dependencies.videoDecoderFactory = std::move(video_decoder_factory);
  return rtc::scoped_refptr<PeerConnectionFactoryInterface>(
      new rtc::RefCountedObject<PeerConnectionFactory>(std::move(dependencies)));
}

namespace {

// The engines' parts fill what the caller left empty.
void takeMediaEngine(cricket::MediaEngineInterface& engine, PeerConnectionFactory::Dependencies& ours) {
  if (auto* voice = dynamic_cast<cricket::WebRtcVoiceEngine*>(&engine.voice())) {
    if (!ours.audioDeviceModule) ours.audioDeviceModule = voice->adm();
    if (!ours.audioEncoderFactory) ours.audioEncoderFactory = voice->encoder_factory();
    if (!ours.audioDecoderFactory) ours.audioDecoderFactory = voice->decoder_factory();
    if (!ours.audioMixer) ours.audioMixer = voice->audio_mixer();
    if (!ours.audioProcessing) ours.audioProcessing = voice->audio_processing();
    if (ours.audioFrameProcessor == nullptr) ours.audioFrameProcessor = voice->audio_frame_processor();
    ours.audioSendStreamFilter = voice->send_stream_filter();
  }
  if (auto* video = dynamic_cast<cricket::WebRtcVideoEngine*>(&engine.video())) {
    if (!ours.videoEncoderFactory) ours.videoEncoderFactory = video->TakeEncoderFactory();
    if (!ours.videoDecoderFactory) ours.videoDecoderFactory = video->TakeDecoderFactory();
  }
}

}  // namespace

rtc::scoped_refptr<PeerConnectionFactoryInterface> CreateModularPeerConnectionFactory(
    PeerConnectionFactoryDependencies dependencies) {
  rtc::Thread* signalingThread =
      dependencies.signaling_thread != nullptr ? dependencies.signaling_thread : rtc::Thread::Current();
  if (signalingThread == nullptr) return nullptr;
  if (!gst::GstRuntime::EnsureInitialized().empty()) return nullptr;
  gst::GstRuntime::WarmUpDtls();

  PeerConnectionFactory::Dependencies ours;
  ours.signalingThread = signalingThread;
  ours.workerThread = dependencies.worker_thread != nullptr ? dependencies.worker_thread : signalingThread;
  ours.networkThread = dependencies.network_thread != nullptr ? dependencies.network_thread : ours.workerThread;
  ours.taskQueueFactory = std::move(dependencies.task_queue_factory);
  ours.fieldTrials = std::move(dependencies.trials);
  ours.videoEncoderFactory = std::move(dependencies.video_encoder_factory);
  ours.videoDecoderFactory = std::move(dependencies.video_decoder_factory);
  ours.audioEncoderFactory = std::move(dependencies.audio_encoder_factory);
  ours.audioDecoderFactory = std::move(dependencies.audio_decoder_factory);
  ours.audioMixer = std::move(dependencies.audio_mixer);
  ours.audioDeviceModule = std::move(dependencies.adm);
  ours.audioProcessing = std::move(dependencies.audio_processing);
  ours.audioFrameProcessor = dependencies.audio_frame_processor;
  ours.callFactory = std::move(dependencies.call_factory);
  ours.eventLogFactory = std::move(dependencies.event_log_factory);
  if (dependencies.media_engine) takeMediaEngine(*dependencies.media_engine, ours);
  ours.mediaEngine = std::move(dependencies.media_engine);
  return rtc::scoped_refptr<PeerConnectionFactoryInterface>(
      new rtc::RefCountedObject<PeerConnectionFactory>(std::move(ours)));
}

}  // namespace webrtc
