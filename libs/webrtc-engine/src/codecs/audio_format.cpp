#include "api/audio_codecs/audio_format.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace webrtc {

namespace {

bool equalsIgnoringCase(absl::string_view a, absl::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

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
