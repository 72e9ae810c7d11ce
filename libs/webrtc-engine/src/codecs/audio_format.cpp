#include "api/audio_codecs/audio_format.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include "codecs/text_compare.h"

namespace webrtc {

using webrtc_engine::equalsIgnoringCase;

SdpAudioFormat::SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels)
    : name(name), clockrate_hz(clockrate_hz), num_channels(num_channels) {}

SdpAudioFormat::SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels,
                               const Parameters& param)
    : name(name), clockrate_hz(clockrate_hz), num_channels(num_channels), parameters(param) {}

SdpAudioFormat::SdpAudioFormat(absl::string_view name, int clockrate_hz, std::size_t num_channels, Parameters&& param)
    : name(name), clockrate_hz(clockrate_hz), num_channels(num_channels), parameters(std::move(param)) {}

bool SdpAudioFormat::Matches(const SdpAudioFormat& other) const {
  return equalsIgnoringCase(name, other.name) && clockrate_hz == other.clockrate_hz &&
         num_channels == other.num_channels;
}

bool operator==(const SdpAudioFormat& a, const SdpAudioFormat& b) {
  return a.Matches(b) && a.parameters == b.parameters;
}

}  // namespace webrtc
