#pragma once

// An audio codec as SDP names it (name, clock rate, channels, fmtp
// parameters), what an encoder of it does (AudioCodecInfo), and the two
// together (AudioCodecSpec). Plain values; any thread.

#include <cstddef>
#include <map>
#include <string>

#include "absl/strings/string_view.h"

namespace webrtc {

struct SdpAudioFormat {
  using Parameters = std::map<std::string, std::string>;

  SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels);
  SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels, const Parameters& param);
  SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels, Parameters&& param);

  // Same codec: name equal ignoring case, same clock rate and channel count;
  // parameters do not matter.
  bool Matches(const SdpAudioFormat& other) const;

  friend bool operator==(const SdpAudioFormat& a, const SdpAudioFormat& b);
  friend bool operator!=(const SdpAudioFormat& a, const SdpAudioFormat& b) { return !(a == b); }

  std::string name;
  int clockrate_hz;
  std::size_t num_channels;
  Parameters parameters;
};

struct AudioCodecInfo {
  AudioCodecInfo(int sample_rate_hz, std::size_t num_channels, int bitrate_bps)
      : AudioCodecInfo(sample_rate_hz, num_channels, bitrate_bps, bitrate_bps, bitrate_bps) {}
  AudioCodecInfo(int sample_rate_hz, std::size_t num_channels, int default_bitrate_bps, int min_bitrate_bps,
                 int max_bitrate_bps)
      : sample_rate_hz(sample_rate_hz), num_channels(num_channels), default_bitrate_bps(default_bitrate_bps),
        min_bitrate_bps(min_bitrate_bps), max_bitrate_bps(max_bitrate_bps) {}

  bool HasFixedBitrate() const { return min_bitrate_bps == max_bitrate_bps; }
  bool IsBitrateValid() const {
    return min_bitrate_bps <= default_bitrate_bps && default_bitrate_bps <= max_bitrate_bps;
  }
  bool IsValid() const { return sample_rate_hz > 0 && num_channels > 0 && IsBitrateValid(); }

  friend bool operator==(const AudioCodecInfo&, const AudioCodecInfo&) = default;

  int sample_rate_hz;
  std::size_t num_channels;
  int default_bitrate_bps;
  int min_bitrate_bps;
  int max_bitrate_bps;
  bool allow_comfort_noise = true;
  bool supports_network_adaption = false;
};

struct AudioCodecSpec {
  friend bool operator==(const AudioCodecSpec& a, const AudioCodecSpec& b) {
    return a.format == b.format && a.info == b.info;
  }

  SdpAudioFormat format;
  AudioCodecInfo info;
};

}  // namespace webrtc
