#pragma once

// How an Opus encoder is set up: frame length, channels, bit rate, FEC,
// DTX, deep redundancy (DRED) and complexity. Made from the negotiated SDP
// format by AudioEncoderOpus::SdpToConfig. Plain value.

#include <cstddef>
#include <optional>
#include <vector>

namespace webrtc {

struct AudioEncoderOpusConfig {
  static constexpr int kDefaultFrameSizeMs = 20;
  static constexpr int kMinBitrateBps = 6000;
  static constexpr int kMaxBitrateBps = 510000;
  // DRED is given in 10 ms frames, up to one second.
  static constexpr int kMaxDred = 100;

  enum class ApplicationMode { kVoip, kAudio };

  // Frame length, sample rate and channels in range, bit rate in
  // [kMinBitrateBps, kMaxBitrateBps], complexities 0..10, dred 0..kMaxDred
  // and, with DRED on, both of its bit rate bounds given.
  bool IsOk() const;

  int frame_size_ms = kDefaultFrameSizeMs;
  int sample_rate_hz = 48000;
  std::size_t num_channels = 1;
  ApplicationMode application = ApplicationMode::kVoip;
  std::optional<int> bitrate_bps = 32000;
  bool fec_enabled = false;
  // Deep redundancy in 10 ms frames; 0 is off. Needs libopus 1.5; with an
  // older library the value is kept and reported unavailable.
  int dred = 0;
  bool adaptive_dred = false;
  std::optional<int> dred_bitrate_bps;
  std::optional<int> dred_min_bitrate_bps;
  bool cbr_enabled = false;
  int max_playback_rate_hz = 48000;
  int complexity = 9;
  int low_rate_complexity = 9;
  int complexity_threshold_bps = 12500;
  int complexity_threshold_window_bps = 1500;
  bool dtx_enabled = false;
  std::vector<int> supported_frame_lengths_ms;
  int uplink_bandwidth_update_interval_ms = 200;
  int payload_type = -1;
};

}  // namespace webrtc
