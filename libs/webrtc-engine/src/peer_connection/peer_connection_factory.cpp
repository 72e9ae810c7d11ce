#include "peer_connection/peer_connection_factory.h"

#include <utility>

#include "api/audio_codecs/builtin_audio_decoder_factory.h"
#include "api/audio_codecs/builtin_audio_encoder_factory.h"
#include "api/create_peerconnection_factory.h"
#include "api/make_ref_counted.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "gst/gst_runtime.h"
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
      m_audioEncoderFactory(CreateBuiltinAudioEncoderFactory()),
      m_audioDecoderFactory(CreateBuiltinAudioDecoderFactory()) {
  // Without codec factories of the caller's, ours do.
  if (!m_dependencies.videoEncoderFactory) m_dependencies.videoEncoderFactory = CreateBuiltinVideoEncoderFactory();
  if (!m_dependencies.videoDecoderFactory) m_dependencies.videoDecoderFactory = CreateBuiltinVideoDecoderFactory();
}

PeerConnectionFactory::~PeerConnectionFactory() { gst::GstRuntime::ReleaseIdleThreads(); }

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
  environment.media.factoryOwner = rtc::scoped_refptr<rtc::RefCountInterface>(this);
  PeerConnectionObserver* observer = dependencies.observer;
  return m_dependencies.signalingThread->BlockingCall(
      [&] { return PeerConnection::Create(environment, configuration, observer); });
}

rtc::scoped_refptr<AudioSourceInterface> PeerConnectionFactory::CreateAudioSource(const cricket::AudioOptions& options) {
  return LocalAudioSource::Create(&options);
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

}  // namespace webrtc
