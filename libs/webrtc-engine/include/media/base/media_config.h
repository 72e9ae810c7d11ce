#pragma once

// Per-peer-connection media settings that are not negotiated: RTCP report
// intervals, video pacing and adaptation switches, the video packet size.
// Part of RTCConfiguration; plain copyable value.

namespace cricket {

struct MediaConfig {
  bool enable_dscp = true;

  struct Video {
    bool enable_cpu_adaptation = true;
    bool suspend_below_min_bitrate = false;
    bool enable_prerenderer_smoothing = true;
    bool periodic_alr_bandwidth_probing = false;
    bool experiment_cpu_load_estimator = false;
    int rtcp_report_interval_ms = 1000;
    bool enable_send_packet_batching = false;
    // Largest RTP packet the video payloaders produce (their MTU).
    int max_packet_size = 1100;

    friend bool operator==(const Video&, const Video&) = default;
  } video;

  struct Audio {
    int rtcp_report_interval_ms = 5000;

    friend bool operator==(const Audio&, const Audio&) = default;
  } audio;

  friend bool operator==(const MediaConfig&, const MediaConfig&) = default;
};

}  // namespace cricket
