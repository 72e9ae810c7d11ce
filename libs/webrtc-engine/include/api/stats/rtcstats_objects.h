#pragma once

// The statistics objects of a statistics report, named after the W3C
// statistics types and members. So far the outbound side of an RTP stream:
// what the local sender reports ("outbound-rtp") and what the remote receiver
// reports back about it in RTCP ("remote-inbound-rtp"). Plain data.

#include <cstdint>
#include <memory>
#include <string>

#include "api/stats/rtc_stats.h"

namespace webrtc {

// Members shared by every RTP stream object.
class RTCRtpStreamStats : public RTCStats {
public:
  using RTCStats::RTCStats;

  RTCStatsMember<uint32_t> ssrc;
  RTCStatsMember<std::string> kind;  // "audio" or "video"
  RTCStatsMember<std::string> transport_id;
  RTCStatsMember<std::string> codec_id;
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

class RTCOutboundRtpStreamStats final : public RTCSentRtpStreamStats {
public:
  static constexpr char kType[] = "outbound-rtp";

  using RTCSentRtpStreamStats::RTCSentRtpStreamStats;

  std::unique_ptr<RTCStats> copy() const override { return std::make_unique<RTCOutboundRtpStreamStats>(*this); }
  const char* type() const override { return kType; }

  RTCStatsMember<std::string> media_source_id;
  RTCStatsMember<std::string> remote_id;
  RTCStatsMember<std::string> mid;
  RTCStatsMember<std::string> rid;
  RTCStatsMember<uint64_t> retransmitted_packets_sent;
  RTCStatsMember<uint64_t> header_bytes_sent;
  RTCStatsMember<uint64_t> retransmitted_bytes_sent;
  RTCStatsMember<double> target_bitrate;  // bits per second
  RTCStatsMember<uint32_t> frames_encoded;
  RTCStatsMember<uint32_t> key_frames_encoded;
  RTCStatsMember<double> total_encode_time;  // seconds
  RTCStatsMember<uint32_t> frame_width;
  RTCStatsMember<uint32_t> frame_height;
  RTCStatsMember<double> frames_per_second;
  RTCStatsMember<uint32_t> frames_sent;
  RTCStatsMember<std::string> quality_limitation_reason;
  RTCStatsMember<std::string> encoder_implementation;
  RTCStatsMember<bool> active;
  RTCStatsMember<std::string> scalability_mode;
  RTCStatsMember<uint32_t> nack_count;
  RTCStatsMember<uint32_t> pli_count;
  RTCStatsMember<uint32_t> fir_count;
};

class RTCRemoteInboundRtpStreamStats final : public RTCReceivedRtpStreamStats {
public:
  static constexpr char kType[] = "remote-inbound-rtp";

  using RTCReceivedRtpStreamStats::RTCReceivedRtpStreamStats;

  std::unique_ptr<RTCStats> copy() const override { return std::make_unique<RTCRemoteInboundRtpStreamStats>(*this); }
  const char* type() const override { return kType; }

  RTCStatsMember<std::string> local_id;  // id of the matching "outbound-rtp" object
  RTCStatsMember<double> round_trip_time;        // seconds, latest measurement
  RTCStatsMember<double> fraction_lost;          // of the last RTCP interval
  RTCStatsMember<double> total_round_trip_time;  // seconds
  RTCStatsMember<int32_t> round_trip_time_measurements;
};

}  // namespace webrtc
