#pragma once

// A video codec as SDP describes it: its name ("VP8", "H264", ...), its fmtp
// parameters and the scalability modes an encoder of it supports. Plain
// value; any thread.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "api/video_codecs/scalability_mode.h"

namespace webrtc {

using CodecParameterMap = std::map<std::string, std::string>;

namespace sdp_video_format_detail {

inline bool equalsIgnoringCase(absl::string_view a, absl::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

inline std::string parameterOr(const CodecParameterMap& parameters, const std::string& key, const char* fallback) {
  const auto it = parameters.find(key);
  return it == parameters.end() ? std::string(fallback) : it->second;
}

enum class H264Profile { kConstrainedBaseline, kBaseline, kMain, kConstrainedHigh, kHigh, kPredictiveHigh444 };

// The profile named by "profile-level-id" (RFC 6184: profile_idc,
// profile-iop and level_idc as six hex digits; 42e01f when absent). Which
// constraint flags make which profile follows the RFC's table.
inline std::optional<H264Profile> h264Profile(const CodecParameterMap& parameters) {
  const std::string text = parameterOr(parameters, "profile-level-id", "42e01f");
  if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    return std::nullopt;
  }
  const auto profileIdc = static_cast<uint8_t>(std::stoul(text.substr(0, 2), nullptr, 16));
  const auto profileIop = static_cast<uint8_t>(std::stoul(text.substr(2, 2), nullptr, 16));
  struct Pattern {
    uint8_t idc;
    uint8_t mask;   // iop bits that matter
    uint8_t value;  // what they must be
    H264Profile profile;
  };
  static constexpr Pattern kPatterns[] = {
      {0x42, 0x4F, 0x40, H264Profile::kConstrainedBaseline},  // x1xx0000
      {0x4D, 0x8F, 0x80, H264Profile::kConstrainedBaseline},  // 1xxx0000
      {0x58, 0xCF, 0xC0, H264Profile::kConstrainedBaseline},  // 11xx0000
      {0x42, 0x4F, 0x00, H264Profile::kBaseline},             // x0xx0000
      {0x58, 0xCF, 0x80, H264Profile::kBaseline},             // 10xx0000
      {0x4D, 0xAF, 0x00, H264Profile::kMain},                 // 0x0x0000
      {0x64, 0xFF, 0x00, H264Profile::kHigh},                 // 00000000
      {0x64, 0xFF, 0x0C, H264Profile::kConstrainedHigh},      // 00001100
      {0xF4, 0xFF, 0x00, H264Profile::kPredictiveHigh444},    // 00000000
  };
  for (const Pattern& pattern : kPatterns) {
    if (pattern.idc == profileIdc && (profileIop & pattern.mask) == pattern.value) return pattern.profile;
  }
  return std::nullopt;
}

}  // namespace sdp_video_format_detail

struct SdpVideoFormat {
  using Parameters = CodecParameterMap;

  SdpVideoFormat(std::string name) : name(std::move(name)) {}  // NOLINT: implicit like the string it wraps
  SdpVideoFormat(std::string name, Parameters parameters) : name(std::move(name)), parameters(std::move(parameters)) {}
  SdpVideoFormat(std::string name, Parameters parameters, std::vector<ScalabilityMode> scalabilityModes)
      : name(std::move(name)), parameters(std::move(parameters)), scalability_modes(std::move(scalabilityModes)) {}

  // Whether an encoder of `other` produces the same bitstream: names equal
  // ignoring case, and for VP9 and AV1 the same profile, for H.264 the same
  // profile and packetization mode. Scalability modes do not matter.
  bool IsSameCodec(const SdpVideoFormat& other) const {
    using namespace sdp_video_format_detail;
    if (!equalsIgnoringCase(name, other.name)) return false;
    if (equalsIgnoringCase(name, "VP9")) {
      return parameterOr(parameters, "profile-id", "0") == parameterOr(other.parameters, "profile-id", "0");
    }
    if (equalsIgnoringCase(name, "AV1")) {
      return parameterOr(parameters, "profile", "0") == parameterOr(other.parameters, "profile", "0");
    }
    if (equalsIgnoringCase(name, "H264")) {
      const auto profile = h264Profile(parameters);
      const auto otherProfile = h264Profile(other.parameters);
      return profile && otherProfile && *profile == *otherProfile &&
             parameterOr(parameters, "packetization-mode", "0") ==
                 parameterOr(other.parameters, "packetization-mode", "0");
    }
    return true;
  }

  // For log lines: "Codec name: VP9, parameters: { profile-id=0 }, scalability modes: [ L1T1 L1T3 ]".
  std::string ToString() const {
    std::string text = "Codec name: " + name + ", parameters: {";
    for (const auto& [key, value] : parameters) text += " " + key + "=" + value;
    text += " }";
    if (!scalability_modes.empty()) {
      text += ", scalability modes: [";
      for (ScalabilityMode mode : scalability_modes) {
        text += " ";
        text += ScalabilityModeToString(mode);
      }
      text += " ]";
    }
    return text;
  }

  friend bool operator==(const SdpVideoFormat&, const SdpVideoFormat&) = default;

  std::string name;
  Parameters parameters;
  std::vector<ScalabilityMode> scalability_modes;
};

}  // namespace webrtc
