#pragma once

// Stands between a peer connection and the application's observer: remote
// audio tracks that arrive (OnAddTrack) join the factory's playout mix and
// leave it with OnRemoveTrack; every call is then passed on unchanged. Made
// by the peer-connection factory (which outlives it) and kept by the peer
// connection it serves; called on the signaling thread.

#include <string>
#include <vector>

#include "api/peer_connection_interface.h"

namespace webrtc_engine {

class AudioState;

class RemoteAudioTrackObserver : public webrtc::PeerConnectionObserver {
public:
  RemoteAudioTrackObserver(webrtc::PeerConnectionObserver* target, AudioState* audioState);

  void OnSignalingChange(webrtc::PeerConnectionInterface::SignalingState new_state) override;
  void OnAddStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
  void OnRemoveStream(rtc::scoped_refptr<webrtc::MediaStreamInterface> stream) override;
  void OnDataChannel(rtc::scoped_refptr<webrtc::DataChannelInterface> data_channel) override;
  void OnRenegotiationNeeded() override;
  void OnNegotiationNeededEvent(uint32_t event_id) override;
  void OnIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState new_state) override;
  void OnStandardizedIceConnectionChange(webrtc::PeerConnectionInterface::IceConnectionState new_state) override;
  void OnConnectionChange(webrtc::PeerConnectionInterface::PeerConnectionState new_state) override;
  void OnIceGatheringChange(webrtc::PeerConnectionInterface::IceGatheringState new_state) override;
  void OnIceCandidate(const webrtc::IceCandidateInterface* candidate) override;
  void OnIceCandidateError(const std::string& address, int port, const std::string& url, int error_code,
                           const std::string& error_text) override;
  void OnIceCandidatesRemoved(const std::vector<cricket::Candidate>& candidates) override;
  void OnIceConnectionReceivingChange(bool receiving) override;
  void OnIceSelectedCandidatePairChanged(const cricket::CandidatePairChangeEvent& event) override;
  void OnAddTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver,
                  const std::vector<rtc::scoped_refptr<webrtc::MediaStreamInterface>>& streams) override;
  void OnTrack(rtc::scoped_refptr<webrtc::RtpTransceiverInterface> transceiver) override;
  void OnRemoveTrack(rtc::scoped_refptr<webrtc::RtpReceiverInterface> receiver) override;
  void OnInterestingUsage(int usage_pattern) override;

private:
  webrtc::PeerConnectionObserver* const m_target;
  AudioState* const m_audioState;
};

}  // namespace webrtc_engine
