#pragma once

// What a local audio source should do with the microphone signal. Every
// field is optional: unset leaves the engine's default. Plain value; any
// thread.

#include <cstdint>
#include <string>

#include "absl/types/optional.h"

namespace cricket {

struct AudioOptions {
  AudioOptions();
  ~AudioOptions();

  // Takes every field that `change` sets.
  void SetAll(const AudioOptions& change);

  friend bool operator==(const AudioOptions&, const AudioOptions&) = default;

  // "AudioOptions {echo_cancellation: true, ...}" with the set fields only.
  std::string ToString() const;

  absl::optional<bool> echo_cancellation;
  absl::optional<bool> auto_gain_control;
  absl::optional<bool> noise_suppression;
  absl::optional<bool> highpass_filter;
  // Left and right swapped.
  absl::optional<bool> stereo_swapping;
  absl::optional<int> audio_jitter_buffer_max_packets;
  absl::optional<bool> audio_jitter_buffer_fast_accelerate;
  absl::optional<int> audio_jitter_buffer_min_delay_ms;
  absl::optional<bool> typing_detection;
  absl::optional<bool> experimental_agc;
  absl::optional<bool> residual_echo_detector;
  // Digital gain control: target level in -dBov, compression gain in dB.
  absl::optional<uint16_t> tx_agc_target_dbov;
  absl::optional<uint16_t> tx_agc_digital_compression_gain;
  absl::optional<bool> tx_agc_limiter;
  absl::optional<bool> combined_audio_video_bwe;
  absl::optional<bool> audio_network_adaptor;
  // Start the recording device only when something sends.
  absl::optional<bool> init_recording_on_send;
};

}  // namespace cricket
