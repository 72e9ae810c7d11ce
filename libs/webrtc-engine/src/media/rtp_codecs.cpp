#include "media/rtp_codecs.h"

#include <algorithm>
#include <cctype>

#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc_engine {

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b) {
  const std::string other(b);
  return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string parameter(const std::map<std::string, std::string>& parameters, const char* key, const char* fallback) {
  const auto it = parameters.find(key);
  return it == parameters.end() ? std::string(fallback) : it->second;
}

// Whether a codec of the same name may stand in for `supported`: H.264
// needs the same packetization mode and profile, VP9 the same profile.
bool compatible(const RtpCodec& offered, const RtpCodec& supported) {
  if (offered.kind != supported.kind || !equalsIgnoringCase(offered.name, supported.name.c_str())) return false;
  if (offered.clockRate != 0 && supported.clockRate != 0 && offered.clockRate != supported.clockRate) return false;
  if (RtpCodecs::IsNamed(offered, "H264")) {
    if (parameter(offered.parameters, "packetization-mode", "0") != "1") return false;
    const std::string profile = parameter(offered.parameters, "profile-level-id", "42e01f");
    const std::string ours = parameter(supported.parameters, "profile-level-id", "42e01f");
    return profile.size() == 6 && ours.size() == 6 && profile.substr(0, 4) == ours.substr(0, 4);
  }
  if (RtpCodecs::IsNamed(offered, "VP9")) {
    return parameter(offered.parameters, "profile-id", "0") == parameter(supported.parameters, "profile-id", "0");
  }
  return true;
}

}  // namespace

bool RtpCodecs::IsNamed(const RtpCodec& codec, const char* name) { return equalsIgnoringCase(codec.name, name); }

std::vector<RtpCodec> RtpCodecs::SendableVideoCodecs(const webrtc::VideoEncoderFactory* factory) {
  std::vector<RtpCodec> codecs;
  if (factory == nullptr) return codecs;
  int nextH264 = 102;
  for (const webrtc::SdpVideoFormat& format : factory->GetSupportedFormats()) {
    RtpCodec codec;
    codec.kind = cricket::MEDIA_TYPE_VIDEO;
    codec.clockRate = 90000;
    codec.parameters = format.parameters;
    if (equalsIgnoringCase(format.name, "VP8")) {
      codec.name = "VP8";
      codec.payloadType = 96;
    } else if (equalsIgnoringCase(format.name, "VP9")) {
      if (parameter(format.parameters, "profile-id", "0") != "0") continue;
      codec.name = "VP9";
      codec.payloadType = 98;
    } else if (equalsIgnoringCase(format.name, "H264")) {
      if (parameter(format.parameters, "packetization-mode", "0") != "1") continue;
      codec.name = "H264";
      codec.payloadType = nextH264;
      nextH264 += 2;
    } else {
      continue;
    }
    const bool known = std::any_of(codecs.begin(), codecs.end(), [&](const RtpCodec& other) {
      return other.name == codec.name && other.parameters == codec.parameters;
    });
    if (!known) codecs.push_back(std::move(codec));
  }
  return codecs;
}

RtpCodec RtpCodecs::Opus() {
  RtpCodec codec;
  codec.kind = cricket::MEDIA_TYPE_AUDIO;
  codec.name = "OPUS";
  codec.payloadType = 111;
  codec.clockRate = 48000;
  codec.channels = 2;
  codec.parameters = {{"minptime", "10"}, {"useinbandfec", "1"}};
  return codec;
}

std::optional<RtpCodec> RtpCodecs::ChooseFrom(const MediaDescription::Section& section,
                                              const std::vector<RtpCodec>& supported) {
  for (const RtpCodec& offered : section.codecs) {
    for (const RtpCodec& ours : supported) {
      if (compatible(offered, ours)) return offered;
    }
  }
  return std::nullopt;
}

bool RtpCodecs::CanReceive(const std::string& name) { return Depayloader(name) != nullptr; }

std::string RtpCodecs::RtpCapsText(const RtpCodec& codec, uint32_t ssrc) {
  const bool audio = codec.kind == cricket::MEDIA_TYPE_AUDIO;
  std::string name = codec.name;
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
  std::string text = std::string("application/x-rtp,media=") + (audio ? "audio" : "video") + ",encoding-name=" + name +
                     ",payload=" + std::to_string(codec.payloadType) + ",clock-rate=" + std::to_string(codec.clockRate);
  if (audio && codec.channels > 0) text += ",encoding-params=(string)" + std::to_string(codec.channels);
  for (const auto& [key, value] : codec.parameters) {
    // Caps field names cannot hold every fmtp key; skip what would not parse.
    const bool plain = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    const bool plainValue = std::all_of(value.begin(), value.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
    if (plain && plainValue && !value.empty()) text += "," + key + "=(string)" + value;
  }
  text += ",ssrc=(uint)" + std::to_string(ssrc);
  return text;
}

std::string RtpCodecs::EncodedCapsText(const RtpCodec& codec, int channels) {
  if (IsNamed(codec, "VP8")) return "video/x-vp8";
  if (IsNamed(codec, "VP9")) return "video/x-vp9";
  if (IsNamed(codec, "H264")) {
    // The payloader only takes the profile and level that the negotiated
    // profile-level-id names.
    const std::string id = parameter(codec.parameters, "profile-level-id", "42e01f");
    std::string caps = "video/x-h264,stream-format=byte-stream,alignment=au";
    if (id.size() != 6) return caps;
    const std::string prefix = id.substr(0, 4);
    const char* profile = prefix == "42e0" || prefix == "42c0" ? "constrained-baseline"
                          : prefix.substr(0, 2) == "42"      ? "baseline"
                          : prefix.substr(0, 2) == "4d"      ? "main"
                          : prefix.substr(0, 2) == "64"      ? "high"
                                                             : nullptr;
    if (profile == nullptr) return caps;
    const unsigned level = static_cast<unsigned>(std::stoul(id.substr(4, 2), nullptr, 16));
    std::string levelText = level == 9 ? "1b" : std::to_string(level / 10);
    if (level != 9 && level % 10 != 0) levelText += "." + std::to_string(level % 10);
    return caps + ",profile=" + profile + ",level=(string)" + levelText;
  }
  return "audio/x-opus,channel-mapping-family=0,rate=48000,channels=" + std::to_string(channels > 1 ? 2 : 1);
}

const char* RtpCodecs::Payloader(const std::string& name) {
  if (equalsIgnoringCase(name, "VP8")) return "rtpvp8pay";
  if (equalsIgnoringCase(name, "VP9")) return "rtpvp9pay";
  if (equalsIgnoringCase(name, "H264")) return "rtph264pay";
  if (equalsIgnoringCase(name, "OPUS")) return "rtpopuspay";
  return nullptr;
}

const char* RtpCodecs::Depayloader(const std::string& name) {
  if (equalsIgnoringCase(name, "VP8")) return "rtpvp8depay";
  if (equalsIgnoringCase(name, "VP9")) return "rtpvp9depay";
  if (equalsIgnoringCase(name, "H264")) return "rtph264depay";
  if (equalsIgnoringCase(name, "OPUS")) return "rtpopusdepay";
  return nullptr;
}

webrtc::RtpCodecParameters RtpCodecs::ToParameters(const RtpCodec& codec) {
  webrtc::RtpCodecParameters parameters;
  parameters.kind = codec.kind;
  parameters.name = IsNamed(codec, "OPUS") ? "opus" : codec.name;
  parameters.payload_type = codec.payloadType;
  if (codec.clockRate > 0) parameters.clock_rate = codec.clockRate;
  if (codec.kind == cricket::MEDIA_TYPE_AUDIO && codec.channels > 0) parameters.num_channels = codec.channels;
  parameters.parameters = codec.parameters;
  for (const std::string& feedback : codec.feedback) {
    const size_t space = feedback.find(' ');
    webrtc::RtcpFeedback entry;
    entry.type = feedback.substr(0, space);
    if (space != std::string::npos) entry.message_type = feedback.substr(space + 1);
    parameters.rtcp_feedback.push_back(entry);
  }
  return parameters;
}

webrtc::SdpVideoFormat RtpCodecs::ToVideoFormat(const RtpCodec& codec) {
  std::string name = codec.name;
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return std::toupper(static_cast<unsigned char>(c)); });
  return webrtc::SdpVideoFormat(name, codec.parameters);
}

std::string RtpCodecs::MimeType(const RtpCodec& codec) { return ToParameters(codec).mime_type(); }

}  // namespace webrtc_engine
