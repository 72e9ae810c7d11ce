#pragma once

// The statistics objects of a statistics report, named after the W3C
// statistics types and members: codecs, tracks and media sources, the RTP
// streams both ways and what the far end reports about them in RTCP, the ICE
// candidates and candidate pairs, transports, certificates, data channels
// and the peer connection itself. Plain data; a member the engine could not
// measure stays undefined.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "api/stats/rtc_stats.h"

namespace webrtc {

// Every concrete object repeats these two so that copy() keeps the class.
#define WEBRTC_RTCSTATS_OBJECT(Class, TypeText)                                                 \
  static constexpr char kType[] = TypeText;                                                     \
  std::unique_ptr<RTCStats> copy() const override { return std::make_unique<Class>(*this); } \
  const char* type() const override { return kType; }

// A certificate of a DTLS transport ("certificate").
class RTCCertificateStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCCertificateStats, "certificate")
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> fingerprint;            // colon-separated upper-case hex
  RTCStatsMember<std::string> fingerprint_algorithm;  // "sha-256"
  RTCStatsMember<std::string> base64_certificate;     // DER, base64
  RTCStatsMember<std::string> issuer_certificate_id;
};

// One payload type of a transport as negotiated ("codec").
class RTCCodecStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCCodecStats, "codec")
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> transport_id;
  RTCStatsMember<uint32_t> payload_type;
  RTCStatsMember<std::string> mime_type;  // "video/VP8", "audio/opus"
  RTCStatsMember<uint32_t> clock_rate;
  RTCStatsMember<uint32_t> channels;
  RTCStatsMember<std::string> sdp_fmtp_line;
};

class RTCDataChannelStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCDataChannelStats, "data-channel")
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> label;
  RTCStatsMember<std::string> protocol;
  RTCStatsMember<int32_t> data_channel_identifier;
  RTCStatsMember<std::string> state;  // "connecting", "open", "closing", "closed"
  RTCStatsMember<uint32_t> messages_sent;
  RTCStatsMember<uint64_t> bytes_sent;
  RTCStatsMember<uint32_t> messages_received;
  RTCStatsMember<uint64_t> bytes_received;
};

// A local and a remote candidate checked together ("candidate-pair").
class RTCIceCandidatePairStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCIceCandidatePairStats, "candidate-pair")
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> transport_id;
  RTCStatsMember<std::string> local_candidate_id;
  RTCStatsMember<std::string> remote_candidate_id;
  // "frozen", "waiting", "in-progress", "failed", "succeeded"
  RTCStatsMember<std::string> state;
  RTCStatsMember<uint64_t> priority;
  RTCStatsMember<bool> nominated;
  RTCStatsMember<bool> writable;
  RTCStatsMember<uint64_t> packets_sent;
  RTCStatsMember<uint64_t> packets_received;
  RTCStatsMember<uint64_t> bytes_sent;
  RTCStatsMember<uint64_t> bytes_received;
  RTCStatsMember<double> total_round_trip_time;    // seconds
  RTCStatsMember<double> current_round_trip_time;  // seconds, latest measurement
  RTCStatsMember<double> available_outgoing_bitrate;  // bits per second
  RTCStatsMember<double> available_incoming_bitrate;  // bits per second
  RTCStatsMember<uint64_t> requests_received;
  RTCStatsMember<uint64_t> requests_sent;
  RTCStatsMember<uint64_t> responses_received;
  RTCStatsMember<uint64_t> responses_sent;
  RTCStatsMember<uint64_t> consent_requests_sent;
  RTCStatsMember<uint64_t> packets_discarded_on_send;
  RTCStatsMember<uint64_t> bytes_discarded_on_send;
  RTCStatsMember<double> last_packet_received_timestamp;  // milliseconds since the epoch
  RTCStatsMember<double> last_packet_sent_timestamp;      // milliseconds since the epoch
};

// Members shared by local and remote candidates.
class RTCIceCandidateStats : public RTCStats {
public:
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> transport_id;
  RTCStatsMember<bool> is_remote;
  RTCStatsMember<std::string> network_type;  // "ethernet", "wifi", ... (local only)
  RTCStatsMember<std::string> ip;
  RTCStatsMember<std::string> address;
  RTCStatsMember<int32_t> port;
  RTCStatsMember<std::string> protocol;        // "udp" or "tcp"
  RTCStatsMember<std::string> relay_protocol;  // "udp", "tcp", "tls" (local relay only)
  RTCStatsMember<std::string> candidate_type;  // "host", "srflx", "prflx", "relay"
  RTCStatsMember<int32_t> priority;
  RTCStatsMember<std::string> url;  // the STUN or TURN server a local candidate came from
  RTCStatsMember<std::string> foundation;
  RTCStatsMember<std::string> related_address;
  RTCStatsMember<int32_t> related_port;
  RTCStatsMember<std::string> username_fragment;
  RTCStatsMember<std::string> tcp_type;  // "active", "passive", "so"
  RTCStatsMember<bool> vpn;
  RTCStatsMember<std::string> network_adapter_type;
};

class RTCLocalIceCandidateStats final : public RTCIceCandidateStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCLocalIceCandidateStats, "local-candidate")
  RTCLocalIceCandidateStats(std::string id, Timestamp timestamp) : RTCIceCandidateStats(std::move(id), timestamp) {
    is_remote = false;
  }
};

class RTCRemoteIceCandidateStats final : public RTCIceCandidateStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCRemoteIceCandidateStats, "remote-candidate")
  RTCRemoteIceCandidateStats(std::string id, Timestamp timestamp) : RTCIceCandidateStats(std::move(id), timestamp) {
    is_remote = true;
  }
};

// One track as sent or received ("track"); the older form of what the RTP
// stream and media source objects now carry.
class RTCMediaStreamTrackStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCMediaStreamTrackStats, "track")
  using RTCStats::RTCStats;

  RTCStatsMember<std::string> track_identifier;
  RTCStatsMember<std::string> media_source_id;  // sent tracks
  RTCStatsMember<bool> remote_source;           // true for received tracks
  RTCStatsMember<bool> ended;
  RTCStatsMember<bool> detached;
  RTCStatsMember<std::string> kind;  // "audio" or "video"
  RTCStatsMember<double> jitter_buffer_delay;
  RTCStatsMember<uint64_t> jitter_buffer_emitted_count;
  // Video
  RTCStatsMember<uint32_t> frame_width;
  RTCStatsMember<uint32_t> frame_height;
  RTCStatsMember<uint32_t> frames_sent;
  RTCStatsMember<uint32_t> huge_frames_sent;
  RTCStatsMember<uint32_t> frames_received;
  RTCStatsMember<uint32_t> frames_decoded;
  RTCStatsMember<uint32_t> frames_dropped;
  RTCStatsMember<uint32_t> freeze_count;
  RTCStatsMember<uint32_t> pause_count;
  RTCStatsMember<double> total_freezes_duration;
  RTCStatsMember<double> total_pauses_duration;
  RTCStatsMember<double> total_frames_duration;
  RTCStatsMember<double> sum_squared_frame_durations;
  // Audio
  RTCStatsMember<double> audio_level;  // 0..1
  RTCStatsMember<double> total_audio_energy;
  RTCStatsMember<double> echo_return_loss;
  RTCStatsMember<double> echo_return_loss_enhancement;
  RTCStatsMember<uint64_t> total_samples_received;
  RTCStatsMember<double> total_samples_duration;
  RTCStatsMember<uint64_t> concealed_samples;
  RTCStatsMember<uint64_t> silent_concealed_samples;
  RTCStatsMember<uint64_t> concealment_events;
  RTCStatsMember<uint64_t> inserted_samples_for_deceleration;
  RTCStatsMember<uint64_t> removed_samples_for_acceleration;
};

class RTCPeerConnectionStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCPeerConnectionStats, "peer-connection")
  using RTCStats::RTCStats;

  // Channels that reached "open", and those of them that left it since.
  RTCStatsMember<uint32_t> data_channels_opened;
  RTCStatsMember<uint32_t> data_channels_closed;
};

// Members shared by every RTP stream object.
class RTCRtpStreamStats : public RTCStats {
public:
  using RTCStats::RTCStats;

  RTCStatsMember<uint32_t> ssrc;
  RTCStatsMember<std::string> kind;  // "audio" or "video"
  RTCStatsMember<std::string> track_id;  // id of the matching "track" object
  RTCStatsMember<std::string> transport_id;
  RTCStatsMember<std::string> codec_id;
  RTCStatsMember<std::string> media_type;  // older name of `kind`
};

// A stream as its receiver sees it.
class RTCReceivedRtpStreamStats : public RTCRtpStreamStats {
public:
  using RTCRtpStreamStats::RTCRtpStreamStats;

  RTCStatsMember<double> jitter;  // seconds
  RTCStatsMember<int32_t> packets_lost;  // cumulative; may go down with duplicates
};

// A stream as its sender sees it.
class RTCSentRtpStreamStats : public RTCRtpStreamStats {
public:
  using RTCRtpStreamStats::RTCRtpStreamStats;

  RTCStatsMember<uint64_t> packets_sent;  // cumulative
  RTCStatsMember<uint64_t> bytes_sent;    // cumulative payload bytes
};

class RTCInboundRtpStreamStats final : public RTCReceivedRtpStreamStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCInboundRtpStreamStats, "inbound-rtp")
  using RTCReceivedRtpStreamStats::RTCReceivedRtpStreamStats;

  RTCStatsMember<std::string> track_identifier;
  RTCStatsMember<std::string> mid;
  RTCStatsMember<std::string> remote_id;  // id of the matching "remote-outbound-rtp" object
  RTCStatsMember<uint64_t> packets_received;
  RTCStatsMember<uint64_t> packets_discarded;
  RTCStatsMember<uint64_t> fec_packets_received;
  RTCStatsMember<uint64_t> fec_packets_discarded;
  RTCStatsMember<uint64_t> bytes_received;  // payload bytes
  RTCStatsMember<uint64_t> header_bytes_received;
  RTCStatsMember<uint64_t> retransmitted_packets_received;
  RTCStatsMember<uint64_t> retransmitted_bytes_received;
  RTCStatsMember<double> last_packet_received_timestamp;  // milliseconds since the epoch
  RTCStatsMember<double> jitter_buffer_delay;             // seconds, summed over emitted samples or frames
  RTCStatsMember<double> jitter_buffer_target_delay;
  RTCStatsMember<double> jitter_buffer_minimum_delay;
  RTCStatsMember<uint64_t> jitter_buffer_emitted_count;
  RTCStatsMember<uint64_t> jitter_buffer_flushes;
  // Audio
  RTCStatsMember<uint64_t> total_samples_received;
  RTCStatsMember<uint64_t> concealed_samples;
  RTCStatsMember<uint64_t> silent_concealed_samples;
  RTCStatsMember<uint64_t> concealment_events;
  RTCStatsMember<uint64_t> inserted_samples_for_deceleration;
  RTCStatsMember<uint64_t> removed_samples_for_acceleration;
  RTCStatsMember<uint64_t> delayed_packet_outage_samples;
  RTCStatsMember<double> relative_packet_arrival_delay;
  RTCStatsMember<uint32_t> interruption_count;
  RTCStatsMember<double> total_interruption_duration;
  RTCStatsMember<double> audio_level;  // 0..1
  RTCStatsMember<double> total_audio_energy;
  RTCStatsMember<double> total_samples_duration;
  // Video
  RTCStatsMember<int32_t> frames_received;
  RTCStatsMember<uint32_t> frame_width;
  RTCStatsMember<uint32_t> frame_height;
  RTCStatsMember<double> frames_per_second;
  RTCStatsMember<uint32_t> frames_decoded;
  RTCStatsMember<uint32_t> key_frames_decoded;
  RTCStatsMember<uint32_t> frames_dropped;
  RTCStatsMember<double> total_decode_time;  // seconds
  RTCStatsMember<double> total_processing_delay;
  RTCStatsMember<double> total_assembly_time;
  RTCStatsMember<uint32_t> frames_assembled_from_multiple_packets;
  RTCStatsMember<double> total_inter_frame_delay;          // seconds
  RTCStatsMember<double> total_squared_inter_frame_delay;  // seconds squared
  RTCStatsMember<uint32_t> pause_count;
  RTCStatsMember<double> total_pauses_duration;
  RTCStatsMember<uint32_t> freeze_count;
  RTCStatsMember<double> total_freezes_duration;
  RTCStatsMember<std::string> content_type;  // "screenshare" when so
  RTCStatsMember<double> estimated_playout_timestamp;
  RTCStatsMember<std::string> decoder_implementation;
  RTCStatsMember<bool> power_efficient_decoder;
  RTCStatsMember<uint64_t> qp_sum;
  RTCStatsMember<double> min_playout_delay;
  // Feedback this receiver sent.
  RTCStatsMember<uint32_t> fir_count;
  RTCStatsMember<uint32_t> pli_count;
  RTCStatsMember<uint32_t> nack_count;
};

class RTCOutboundRtpStreamStats final : public RTCSentRtpStreamStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCOutboundRtpStreamStats, "outbound-rtp")
  using RTCSentRtpStreamStats::RTCSentRtpStreamStats;

  RTCStatsMember<std::string> media_source_id;
  RTCStatsMember<std::string> remote_id;  // id of the matching "remote-inbound-rtp" object
  RTCStatsMember<std::string> mid;
  RTCStatsMember<std::string> rid;
  RTCStatsMember<uint64_t> retransmitted_packets_sent;
  RTCStatsMember<uint64_t> header_bytes_sent;
  RTCStatsMember<uint64_t> retransmitted_bytes_sent;
  RTCStatsMember<double> target_bitrate;  // bits per second
  RTCStatsMember<uint32_t> frames_encoded;
  RTCStatsMember<uint32_t> key_frames_encoded;
  RTCStatsMember<double> total_encode_time;  // seconds
  RTCStatsMember<uint64_t> total_encoded_bytes_target;
  RTCStatsMember<uint32_t> frame_width;
  RTCStatsMember<uint32_t> frame_height;
  RTCStatsMember<double> frames_per_second;
  RTCStatsMember<uint32_t> frames_sent;
  RTCStatsMember<uint32_t> huge_frames_sent;
  RTCStatsMember<double> total_packet_send_delay;  // seconds
  RTCStatsMember<std::string> quality_limitation_reason;  // "none", "cpu", "bandwidth", "other"
  RTCStatsMember<std::map<std::string, double>> quality_limitation_durations;
  RTCStatsMember<uint32_t> quality_limitation_resolution_changes;
  RTCStatsMember<std::string> content_type;  // "screenshare" when so
  RTCStatsMember<std::string> encoder_implementation;
  RTCStatsMember<bool> power_efficient_encoder;
  RTCStatsMember<bool> active;
  RTCStatsMember<std::string> scalability_mode;
  RTCStatsMember<uint64_t> qp_sum;
  RTCStatsMember<uint32_t> rtx_ssrc;
  // Feedback this sender received.
  RTCStatsMember<uint32_t> nack_count;
  RTCStatsMember<uint32_t> pli_count;
  RTCStatsMember<uint32_t> fir_count;
};

class RTCRemoteInboundRtpStreamStats final : public RTCReceivedRtpStreamStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCRemoteInboundRtpStreamStats, "remote-inbound-rtp")
  using RTCReceivedRtpStreamStats::RTCReceivedRtpStreamStats;

  RTCStatsMember<std::string> local_id;  // id of the matching "outbound-rtp" object
  RTCStatsMember<double> round_trip_time;        // seconds, latest measurement
  RTCStatsMember<double> fraction_lost;          // of the last RTCP interval
  RTCStatsMember<double> total_round_trip_time;  // seconds
  RTCStatsMember<int32_t> round_trip_time_measurements;
};

class RTCRemoteOutboundRtpStreamStats final : public RTCSentRtpStreamStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCRemoteOutboundRtpStreamStats, "remote-outbound-rtp")
  using RTCSentRtpStreamStats::RTCSentRtpStreamStats;

  RTCStatsMember<std::string> local_id;  // id of the matching "inbound-rtp" object
  RTCStatsMember<double> remote_timestamp;  // milliseconds since the epoch, the far end's clock
  RTCStatsMember<uint64_t> reports_sent;
  RTCStatsMember<double> round_trip_time;        // seconds
  RTCStatsMember<double> total_round_trip_time;  // seconds
  RTCStatsMember<uint64_t> round_trip_time_measurements;
};

// What a local track's source produces ("media-source"); audio and video
// sources share the type text and differ in `kind`.
class RTCMediaSourceStats : public RTCStats {
public:
  using RTCStats::RTCStats;
  static constexpr char kType[] = "media-source";
  const char* type() const override { return kType; }

  RTCStatsMember<std::string> track_identifier;
  RTCStatsMember<std::string> kind;  // "audio" or "video"
};

class RTCAudioSourceStats final : public RTCMediaSourceStats {
public:
  RTCAudioSourceStats(std::string id, Timestamp timestamp) : RTCMediaSourceStats(std::move(id), timestamp) {
    kind = "audio";
  }
  std::unique_ptr<RTCStats> copy() const override { return std::make_unique<RTCAudioSourceStats>(*this); }

  RTCStatsMember<double> audio_level;  // 0..1
  RTCStatsMember<double> total_audio_energy;
  RTCStatsMember<double> total_samples_duration;  // seconds
  RTCStatsMember<double> echo_return_loss;        // decibels
  RTCStatsMember<double> echo_return_loss_enhancement;
};

class RTCVideoSourceStats final : public RTCMediaSourceStats {
public:
  RTCVideoSourceStats(std::string id, Timestamp timestamp) : RTCMediaSourceStats(std::move(id), timestamp) {
    kind = "video";
  }
  std::unique_ptr<RTCStats> copy() const override { return std::make_unique<RTCVideoSourceStats>(*this); }

  RTCStatsMember<uint32_t> width;
  RTCStatsMember<uint32_t> height;
  RTCStatsMember<uint32_t> frames;
  RTCStatsMember<double> frames_per_second;
};

// The DTLS and ICE side of one transport ("transport").
class RTCTransportStats final : public RTCStats {
public:
  WEBRTC_RTCSTATS_OBJECT(RTCTransportStats, "transport")
  using RTCStats::RTCStats;

  RTCStatsMember<uint64_t> bytes_sent;
  RTCStatsMember<uint64_t> packets_sent;
  RTCStatsMember<uint64_t> bytes_received;
  RTCStatsMember<uint64_t> packets_received;
  RTCStatsMember<std::string> rtcp_transport_stats_id;
  // "new", "connecting", "connected", "closed", "failed"
  RTCStatsMember<std::string> dtls_state;
  RTCStatsMember<std::string> dtls_role;  // "client", "server"
  // "new", "checking", "connected", "completed", "disconnected", "failed", "closed"
  RTCStatsMember<std::string> ice_state;
  RTCStatsMember<std::string> ice_role;  // "controlling", "controlled"
  RTCStatsMember<std::string> ice_local_username_fragment;
  RTCStatsMember<std::string> selected_candidate_pair_id;
  RTCStatsMember<uint32_t> selected_candidate_pair_changes;
  RTCStatsMember<std::string> local_certificate_id;
  RTCStatsMember<std::string> remote_certificate_id;
  RTCStatsMember<std::string> tls_version;   // hex of the version bytes, "FEFD" for DTLS 1.2
  RTCStatsMember<std::string> dtls_cipher;   // IANA name
  RTCStatsMember<std::string> srtp_cipher;   // IANA name, "AES_CM_128_HMAC_SHA1_80"
};

#undef WEBRTC_RTCSTATS_OBJECT

}  // namespace webrtc
