#include "audio_state/remote_audio_track_observer.h"

#include "audio_state/audio_state.h"
#include "tracks/remote_audio_source.h"

namespace webrtc_engine {

namespace {

// The remote source behind an audio receiver, or null.
RemoteAudioSource* remoteSource(const rtc::scoped_refptr<webrtc::RtpReceiverInterface>& receiver) {
  if (!receiver || receiver->media_type() != cricket::MEDIA_TYPE_AUDIO) return nullptr;
  auto track = receiver->track();
  if (!track || track->kind() != webrtc::MediaStreamTrackInterface::kAudioKind) return nullptr;
  auto* audioTrack = static_cast<webrtc::AudioTrackInterface*>(track.get());
  return dynamic_cast<RemoteAudioSource*>(audioTrack->GetSource());
}

}  // namespace

RemoteAudioTrackObserver::RemoteAudioTrackObserver(webrtc::PeerConnectionObserver* target, AudioState* audioState)
    : m_target(target), m_audioState(audioState) {}

void RemoteAudioTrackObserver::OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState new_state) {
  m_target->OnSignalingChange(new_state);
}

void RemoteAudioTrackObserver::OnAddStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) {
  m_target->OnAddStream(std::move(stream));
}

void RemoteAudioTrackObserver::OnRemoveStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) {
  m_target->OnRemoveStream(std::move(stream));
}

void RemoteAudioTrackObserver::OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> data_channel) {
  m_target->OnDataChannel(std::move(data_channel));
}

void RemoteAudioTrackObserver::OnRenegotiationNeeded() {
  m_target->OnRenegotiationNeeded();
}

void RemoteAudioTrackObserver::OnNegotiationNeededEvent(uint32_t event_id) {
  m_target->OnNegotiationNeededEvent(event_id);
}

void RemoteAudioTrackObserver::OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState new_state) {
  m_target->OnIceConnectionChange(new_state);
}

void RemoteAudioTrackObserver::OnStandardizedIceConnectionChange(
    webrtc::PeerConnectionInterface::IceConnectionState new_state) {
  m_target->OnStandardizedIceConnectionChange(new_state);
}

void RemoteAudioTrackObserver::OnConnectionChange(webrtc::PeerConnectionInterface::PeerConnectionState new_state) {
  m_target->OnConnectionChange(new_state);
}

void RemoteAudioTrackObserver::OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState new_state) {
  m_target->OnIceGatheringChange(new_state);
}

void RemoteAudioTrackObserver::OnIceCandidate(const webrtc::IceCandidateInterface* candidate) {
  m_target->OnIceCandidate(candidate);
}

void RemoteAudioTrackObserver::OnIceCandidateError(const std::string& address, int port, const std::string& url,
                                                   int error_code, const std::string& error_text) {
  m_target->OnIceCandidateError(address, port, url, error_code, error_text);
}

void RemoteAudioTrackObserver::OnIceCandidatesRemoved(const std::vector<cricket::Candidate>& candidates) {
  m_target->OnIceCandidatesRemoved(candidates);
}

void RemoteAudioTrackObserver::OnIceConnectionReceivingChange(bool receiving) {
  m_target->OnIceConnectionReceivingChange(receiving);
}

void RemoteAudioTrackObserver::OnIceSelectedCandidatePairChanged(const cricket::CandidatePairChangeEvent& event) {
  m_target->OnIceSelectedCandidatePairChanged(event);
}

void RemoteAudioTrackObserver::OnAddTrack(
    rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
    const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>& streams) {
  if (RemoteAudioSource* source = remoteSource(receiver)) {
    m_audioState->addRemoteSource(rtc::scoped_refptr<RemoteAudioSource>(source));
  }
  m_target->OnAddTrack(std::move(receiver), streams);
}

void RemoteAudioTrackObserver::OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver) {
  m_target->OnTrack(std::move(transceiver));
}

void RemoteAudioTrackObserver::OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) {
  if (RemoteAudioSource* source = remoteSource(receiver)) m_audioState->removeRemoteSource(source);
  m_target->OnRemoveTrack(std::move(receiver));
}

void RemoteAudioTrackObserver::OnInterestingUsage(int usage_pattern) {
  m_target->OnInterestingUsage(usage_pattern);
}

}  // namespace webrtc_engine
