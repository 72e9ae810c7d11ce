#pragma once

// The media stack's peer connection as the call core drives it: its
// configuration record, the offer/answer steps, ICE candidates, data
// channels, media senders and receivers, statistics, and the observer that
// hears its state changes. The engine implements PeerConnectionInterface and
// PeerConnectionFactoryInterface and hands them out through
// rtc::scoped_refptr. Every method may be called on any thread (it is run on
// the signaling thread); every observer is called on the signaling thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "absl/types/optional.h"
#include "api/audio_options.h"
#include "api/data_channel_interface.h"
#include "api/jsep.h"
#include "api/media_stream_interface.h"
#include "api/ref_count.h"
#include "api/rtc_error.h"
#include "api/rtp_parameters.h"
#include "api/rtp_receiver_interface.h"
#include "api/rtp_sender_interface.h"
#include "api/rtp_transceiver_interface.h"
#include "api/scoped_refptr.h"
#include "api/set_local_description_observer_interface.h"
#include "api/set_remote_description_observer_interface.h"
#include "api/stats/rtc_stats_collector_callback.h"
#include "media/base/media_config.h"
#include "p2p/base/candidate.h"
#include "rtc_base/network_constants.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {

// Only Unified Plan is implemented; the other value exists for callers that
// log the field.
enum class SdpSemantics {
  kPlanB_DEPRECATED,
  kPlanB = kPlanB_DEPRECATED,
  kUnifiedPlan,
};

// Whether ICE may use VPN adapters. Advisory: the ICE agent here has no
// notion of adapter kinds.
enum class VpnPreference {
  kDefault,
  kOnlyUseVpn,
  kNeverUseVpn,
  kPreferVpn,
  kAvoidVpn,
};

class PeerConnectionObserver;

class PeerConnectionInterface : public rtc::RefCountInterface {
public:
  enum SignalingState {
    kStable,
    kHaveLocalOffer,
    kHaveLocalPrAnswer,
    kHaveRemoteOffer,
    kHaveRemotePrAnswer,
    kClosed,
  };

  enum IceGatheringState {
    kIceGatheringNew,
    kIceGatheringGathering,
    kIceGatheringComplete,
  };

  // The aggregate connection state; numbers 0 to 5 in this order.
  enum class PeerConnectionState {
    kNew = 0,
    kConnecting = 1,
    kConnected = 2,
    kDisconnected = 3,
    kFailed = 4,
    kClosed = 5,
  };

  // The ICE agent's state; the call core compares the raw numbers.
  enum IceConnectionState {
    kIceConnectionNew = 0,
    kIceConnectionChecking = 1,
    kIceConnectionConnected = 2,
    kIceConnectionCompleted = 3,
    kIceConnectionFailed = 4,
    kIceConnectionDisconnected = 5,
    kIceConnectionClosed = 6,
    kIceConnectionMax = 7,
  };

  static const char* AsString(SignalingState state);
  static const char* AsString(IceGatheringState state);
  static const char* AsString(PeerConnectionState state);
  static const char* AsString(IceConnectionState state);

  enum TlsCertPolicy {
    kTlsCertPolicySecure,
    kTlsCertPolicyInsecureNoCheck,
  };

  // One STUN or TURN server. Every URL of `urls` (or `uri` when `urls` is
  // empty) is used with the same credentials.
  struct IceServer {
    std::string uri;
    std::vector<std::string> urls;
    std::string username;
    std::string password;
    TlsCertPolicy tls_cert_policy = kTlsCertPolicySecure;
    std::string hostname;

    friend bool operator==(const IceServer&, const IceServer&) = default;
  };
  using IceServers = std::vector<IceServer>;

  // Which candidates ICE may use.
  enum IceTransportsType {
    kNone,
    kRelay,
    kNoHost,
    kAll,
  };

  enum BundlePolicy {
    kBundlePolicyBalanced,
    kBundlePolicyMaxBundle,
    kBundlePolicyMaxCompat,
  };

  enum RtcpMuxPolicy {
    kRtcpMuxPolicyNegotiate,
    kRtcpMuxPolicyRequire,
  };

  enum TcpCandidatePolicy {
    kTcpCandidatePolicyEnabled,
    kTcpCandidatePolicyDisabled,
  };

  enum CandidateNetworkPolicy {
    kCandidateNetworkPolicyAll,
    kCandidateNetworkPolicyLowCost,
  };

  enum ContinualGatheringPolicy {
    GATHER_ONCE,
    GATHER_CONTINUALLY,
  };

  // Everything a peer connection is configured with. A plain record: copy
  // it, change it, hand it to CreatePeerConnectionOrError or
  // SetConfiguration. Fields the GStreamer engine has no use for are kept
  // and reported back by GetConfiguration.
  struct RTCConfiguration {
    static constexpr int kUndefined = -1;

    RTCConfiguration() = default;

    bool dscp() const { return media_config.enable_dscp; }
    void set_dscp(bool enable) { media_config.enable_dscp = enable; }
    bool cpu_adaptation() const { return media_config.video.enable_cpu_adaptation; }
    void set_cpu_adaptation(bool enable) { media_config.video.enable_cpu_adaptation = enable; }
    bool suspend_below_min_bitrate() const { return media_config.video.suspend_below_min_bitrate; }
    void set_suspend_below_min_bitrate(bool enable) { media_config.video.suspend_below_min_bitrate = enable; }
    bool prerenderer_smoothing() const { return media_config.video.enable_prerenderer_smoothing; }
    void set_prerenderer_smoothing(bool enable) { media_config.video.enable_prerenderer_smoothing = enable; }
    bool experiment_cpu_load_estimator() const { return media_config.video.experiment_cpu_load_estimator; }
    void set_experiment_cpu_load_estimator(bool enable) { media_config.video.experiment_cpu_load_estimator = enable; }
    int audio_rtcp_report_interval_ms() const { return media_config.audio.rtcp_report_interval_ms; }
    void set_audio_rtcp_report_interval_ms(int ms) { media_config.audio.rtcp_report_interval_ms = ms; }
    int video_rtcp_report_interval_ms() const { return media_config.video.rtcp_report_interval_ms; }
    void set_video_rtcp_report_interval_ms(int ms) { media_config.video.rtcp_report_interval_ms = ms; }

    IceServers servers;
    IceTransportsType type = kAll;
    BundlePolicy bundle_policy = kBundlePolicyBalanced;
    RtcpMuxPolicy rtcp_mux_policy = kRtcpMuxPolicyRequire;
    TcpCandidatePolicy tcp_candidate_policy = kTcpCandidatePolicyEnabled;
    CandidateNetworkPolicy candidate_network_policy = kCandidateNetworkPolicyAll;
    ContinualGatheringPolicy continual_gathering_policy = GATHER_ONCE;
    SdpSemantics sdp_semantics = SdpSemantics::kUnifiedPlan;
    VpnPreference vpn_preference = VpnPreference::kDefault;

    int audio_jitter_buffer_max_packets = 200;
    bool audio_jitter_buffer_fast_accelerate = false;
    int audio_jitter_buffer_min_delay_ms = 0;
    int ice_candidate_pool_size = 0;
    bool disable_link_local_networks = false;
    bool enable_ice_renomination = false;
    bool prune_turn_ports = false;
    // Milliseconds; kUndefined leaves the agent's default.
    int ice_connection_receiving_timeout = kUndefined;
    int ice_backup_candidate_pair_ping_interval = kUndefined;
    absl::optional<int> ice_check_min_interval;
    absl::optional<int> ice_check_interval_strong_connectivity;
    absl::optional<int> ice_check_interval_weak_connectivity;
    absl::optional<int> ice_unwritable_timeout;
    absl::optional<int> ice_unwritable_min_checks;
    absl::optional<int> ice_inactive_timeout;
    absl::optional<int> stun_candidate_keepalive_interval;
    absl::optional<bool> combined_audio_video_bwe;
    absl::optional<bool> allow_codec_switching;
    absl::optional<bool> enable_dtls_srtp;
    bool enable_implicit_rollback = false;
    bool offer_extmap_allow_mixed = true;
    std::string turn_logging_id;
    cricket::MediaConfig media_config;

    friend bool operator==(const RTCConfiguration&, const RTCConfiguration&) = default;
  };

  struct RTCOfferAnswerOptions {
    static constexpr int kUndefined = -1;
    static constexpr int kMaxOfferToReceiveMedia = 1;
    static constexpr int kOfferToReceiveMediaTrue = 1;

    RTCOfferAnswerOptions() = default;
    RTCOfferAnswerOptions(int offer_to_receive_video, int offer_to_receive_audio, bool voice_activity_detection,
                          bool ice_restart, bool use_rtp_mux)
        : offer_to_receive_video(offer_to_receive_video),
          offer_to_receive_audio(offer_to_receive_audio),
          voice_activity_detection(voice_activity_detection),
          ice_restart(ice_restart),
          use_rtp_mux(use_rtp_mux) {}

    // Above 0 adds a receive-only m-section of that kind when there is none.
    int offer_to_receive_video = kUndefined;
    int offer_to_receive_audio = kUndefined;
    bool voice_activity_detection = true;
    // New ICE credentials in the offer.
    bool ice_restart = false;
    bool use_rtp_mux = true;
    bool raw_packetization_for_video = false;
    int num_simulcast_layers = 1;
    bool use_obsolete_sctp_sdp = false;
  };

  // Media.
  virtual RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids) = 0;
  virtual RTCErrorOr<rtc::scoped_refptr<RtpSenderInterface>> AddTrack(
      rtc::scoped_refptr<MediaStreamTrackInterface> track, const std::vector<std::string>& stream_ids,
      const std::vector<RtpEncodingParameters>& init_send_encodings) = 0;
  virtual RTCError RemoveTrackOrError(rtc::scoped_refptr<RtpSenderInterface> sender) = 0;
  virtual std::vector<rtc::scoped_refptr<RtpSenderInterface>> GetSenders() const = 0;
  virtual std::vector<rtc::scoped_refptr<RtpReceiverInterface>> GetReceivers() const = 0;
  virtual std::vector<rtc::scoped_refptr<RtpTransceiverInterface>> GetTransceivers() const = 0;

  // Data channels. `config` may be null for the defaults.
  virtual RTCErrorOr<rtc::scoped_refptr<DataChannelInterface>> CreateDataChannelOrError(
      const std::string& label, const DataChannelInit* config) = 0;

  // Statistics; the callback hears on the signaling thread.
  virtual void GetStats(RTCStatsCollectorCallback* callback) = 0;

  // Descriptions. The pending one while an exchange is under way, else the
  // current one; null before the first.
  virtual const SessionDescriptionInterface* local_description() const = 0;
  virtual const SessionDescriptionInterface* remote_description() const = 0;
  virtual const SessionDescriptionInterface* current_local_description() const = 0;
  virtual const SessionDescriptionInterface* current_remote_description() const = 0;
  virtual const SessionDescriptionInterface* pending_local_description() const = 0;
  virtual const SessionDescriptionInterface* pending_remote_description() const = 0;

  // The next offer gets new ICE credentials.
  virtual void RestartIce() = 0;

  virtual void CreateOffer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) = 0;
  virtual void CreateAnswer(CreateSessionDescriptionObserver* observer, const RTCOfferAnswerOptions& options) = 0;

  // The raw-pointer forms take ownership of `desc`.
  virtual void SetLocalDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) = 0;
  virtual void SetLocalDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                                   rtc::scoped_refptr<SetLocalDescriptionObserverInterface> observer) = 0;
  virtual void SetRemoteDescription(SetSessionDescriptionObserver* observer, SessionDescriptionInterface* desc) = 0;
  virtual void SetRemoteDescription(std::unique_ptr<SessionDescriptionInterface> desc,
                                    rtc::scoped_refptr<SetRemoteDescriptionObserverInterface> observer) = 0;

  virtual RTCConfiguration GetConfiguration() = 0;
  // Only the ICE servers and the transport policy may change after creation.
  virtual RTCError SetConfiguration(const RTCConfiguration& config) = 0;

  // Hands a remote candidate to ICE; false when it cannot be used now.
  virtual bool AddIceCandidate(const IceCandidateInterface* candidate) = 0;
  // The same with the outcome told on the signaling thread.
  virtual void AddIceCandidate(std::unique_ptr<IceCandidateInterface> candidate,
                               std::function<void(RTCError)> callback) = 0;
  virtual bool RemoveIceCandidates(const std::vector<cricket::Candidate>& candidates) = 0;

  virtual SignalingState signaling_state() = 0;
  virtual IceConnectionState ice_connection_state() = 0;
  virtual IceConnectionState standardized_ice_connection_state() = 0;
  virtual PeerConnectionState peer_connection_state() = 0;
  virtual IceGatheringState ice_gathering_state() = 0;
  // Whether the remote side takes trickled candidates; unset before its
  // description.
  virtual absl::optional<bool> can_trickle_ice_candidates() = 0;

  // Stops everything; observers hear the closed states. Later calls fail with
  // INVALID_STATE.
  virtual void Close() = 0;

  virtual rtc::Thread* signaling_thread() const = 0;

protected:
  ~PeerConnectionInterface() override = default;
};

// Hears one peer connection, on its signaling thread.
class PeerConnectionObserver {
public:
  virtual ~PeerConnectionObserver() = default;

  virtual void OnSignalingChange(PeerConnectionInterface::SignalingState new_state) = 0;
  virtual void OnAddStream(rtc::scoped_refptr<MediaStreamInterface> stream) { (void)stream; }
  virtual void OnRemoveStream(rtc::scoped_refptr<MediaStreamInterface> stream) { (void)stream; }
  // The far side opened a channel in-band.
  virtual void OnDataChannel(rtc::scoped_refptr<DataChannelInterface> data_channel) = 0;
  virtual void OnRenegotiationNeeded() {}
  virtual void OnNegotiationNeededEvent(uint32_t event_id) { (void)event_id; }
  virtual void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState new_state) { (void)new_state; }
  virtual void OnStandardizedIceConnectionChange(PeerConnectionInterface::IceConnectionState new_state) {
    (void)new_state;
  }
  virtual void OnConnectionChange(PeerConnectionInterface::PeerConnectionState new_state) { (void)new_state; }
  virtual void OnIceGatheringChange(PeerConnectionInterface::IceGatheringState new_state) = 0;
  // A local candidate to send to the far side; valid during the call only.
  virtual void OnIceCandidate(const IceCandidateInterface* candidate) = 0;
  virtual void OnIceCandidateError(const std::string& address, int port, const std::string& url, int error_code,
                                   const std::string& error_text) {
    (void)address, (void)port, (void)url, (void)error_code, (void)error_text;
  }
  virtual void OnIceCandidatesRemoved(const std::vector<cricket::Candidate>& candidates) { (void)candidates; }
  virtual void OnIceConnectionReceivingChange(bool receiving) { (void)receiving; }
  virtual void OnIceSelectedCandidatePairChanged(const cricket::CandidatePairChangeEvent& event) { (void)event; }
  virtual void OnAddTrack(rtc::scoped_refptr<RtpReceiverInterface> receiver,
                          const std::vector<rtc::scoped_refptr<MediaStreamInterface>>& streams) {
    (void)receiver, (void)streams;
  }
  virtual void OnTrack(rtc::scoped_refptr<RtpTransceiverInterface> transceiver) { (void)transceiver; }
  virtual void OnRemoveTrack(rtc::scoped_refptr<RtpReceiverInterface> receiver) { (void)receiver; }
  virtual void OnInterestingUsage(int usage_pattern) { (void)usage_pattern; }
};

// What a new peer connection is built with besides its configuration. The
// observer must outlive the peer connection.
struct PeerConnectionDependencies {
  explicit PeerConnectionDependencies(PeerConnectionObserver* observer_in) : observer(observer_in) {}
  PeerConnectionDependencies(PeerConnectionDependencies&&) = default;
  PeerConnectionDependencies& operator=(PeerConnectionDependencies&&) = default;
  PeerConnectionDependencies(const PeerConnectionDependencies&) = delete;
  PeerConnectionDependencies& operator=(const PeerConnectionDependencies&) = delete;

  PeerConnectionObserver* observer = nullptr;
};

class AudioDeviceModule;
class AudioSendStreamFilter;
class CallFactoryInterface;
class RtcEventLogFactoryInterface;
class AudioDecoderFactory;
class AudioEncoderFactory;
class FieldTrialsView;
class TaskQueueFactory;
class VideoDecoderFactory;
class VideoEncoderFactory;
inline namespace audio_layer {
class AudioFrameProcessor;
class AudioMixer;
class AudioProcessing;
}  // namespace audio_layer

}  // namespace webrtc

namespace cricket {
class MediaEngineInterface;
}  // namespace cricket

namespace webrtc {

// What CreateModularPeerConnectionFactory builds the factory from
// (api/create_peerconnection_factory.h). Threads are not owned and must
// outlive the factory; a null worker or network thread stands for the
// signaling thread, a null signaling thread for the current one. Empty
// codec factories and mixer mean ours; an empty audio device module means
// no capture or playout; an empty audio processing module means the
// microphone is sent unprocessed. Move-only; filled by the caller.
struct PeerConnectionFactoryDependencies {
  PeerConnectionFactoryDependencies();
  PeerConnectionFactoryDependencies(PeerConnectionFactoryDependencies&&);
  PeerConnectionFactoryDependencies& operator=(PeerConnectionFactoryDependencies&&);
  PeerConnectionFactoryDependencies(const PeerConnectionFactoryDependencies&) = delete;
  PeerConnectionFactoryDependencies& operator=(const PeerConnectionFactoryDependencies&) = delete;
  ~PeerConnectionFactoryDependencies();

  rtc::Thread* network_thread = nullptr;
  rtc::Thread* worker_thread = nullptr;
  rtc::Thread* signaling_thread = nullptr;
  std::unique_ptr<TaskQueueFactory> task_queue_factory;
  std::unique_ptr<FieldTrialsView> trials;
  rtc::scoped_refptr<AudioDeviceModule> adm;
  rtc::scoped_refptr<AudioEncoderFactory> audio_encoder_factory;
  rtc::scoped_refptr<AudioDecoderFactory> audio_decoder_factory;
  rtc::scoped_refptr<AudioMixer> audio_mixer;
  rtc::scoped_refptr<AudioProcessing> audio_processing;
  // Not owned; must outlive the factory.
  AudioFrameProcessor* audio_frame_processor = nullptr;
  std::unique_ptr<VideoEncoderFactory> video_encoder_factory;
  std::unique_ptr<VideoDecoderFactory> video_decoder_factory;
  // Kept by the factory; webrtcbin brings its own call machinery and writes
  // no event log, so neither is used.
  std::unique_ptr<CallFactoryInterface> call_factory;
  std::unique_ptr<RtcEventLogFactoryInterface> event_log_factory;
  // When given (media/base/media_engine.h, a CompositeMediaEngine of a
  // cricket::WebRtcVoiceEngine and a cricket::WebRtcVideoEngine), its parts
  // fill the audio and codec fields above that are empty, and its voice
  // engine's send-stream filter is used.
  std::unique_ptr<cricket::MediaEngineInterface> media_engine;
};

// Makes peer connections and local tracks. Made by
// CreatePeerConnectionFactory (api/create_peerconnection_factory.h).
class PeerConnectionFactoryInterface : public rtc::RefCountInterface {
public:
  struct Options {
    // Kept for callers that set it; DTLS is always on here.
    bool disable_encryption = false;
    // Adapter kinds (rtc::AdapterType bits) ICE leaves out. Clearing
    // ADAPTER_TYPE_LOOPBACK adds 127.0.0.1; leaving only loopback makes ICE
    // gather on 127.0.0.1 alone.
    int network_ignore_mask = rtc::kDefaultNetworkIgnoreMask;
  };

  // For peer connections created afterwards.
  virtual void SetOptions(const Options& options) = 0;

  virtual RTCErrorOr<rtc::scoped_refptr<PeerConnectionInterface>> CreatePeerConnectionOrError(
      const PeerConnectionInterface::RTCConfiguration& configuration, PeerConnectionDependencies dependencies) = 0;

  // The microphone source; the audio device side pushes its PCM into it
  // (webrtc::LocalAudioSource::OnCapturedAudio).
  virtual rtc::scoped_refptr<AudioSourceInterface> CreateAudioSource(const cricket::AudioOptions& options) = 0;
  virtual rtc::scoped_refptr<AudioTrackInterface> CreateAudioTrack(const std::string& id,
                                                                   AudioSourceInterface* source) = 0;
  virtual rtc::scoped_refptr<VideoTrackInterface> CreateVideoTrack(
      rtc::scoped_refptr<VideoTrackSourceInterface> source, const std::string& id) = 0;

protected:
  ~PeerConnectionFactoryInterface() override = default;
};

}  // namespace webrtc

namespace rtc {
using webrtc::VpnPreference;
}  // namespace rtc
