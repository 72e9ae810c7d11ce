#include "sdp/sdp_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "sdp/sdp_lines.h"
#include "sdp/sdp_text.h"

namespace webrtc_engine {

namespace {

using Kind = SdpSectionText::Kind;

std::string_view trim(std::string_view text) {
  const size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

std::optional<int> toInt(std::string_view text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> toPayloadType(std::string_view text) {
  const std::optional<int> value = toInt(text);
  if (!value || *value < 0 || *value > 127) return std::nullopt;
  return value;
}

std::optional<webrtc::RtpTransceiverDirection> directionOf(std::string_view line) {
  using webrtc::RtpTransceiverDirection;
  if (line == "a=sendrecv") return RtpTransceiverDirection::kSendRecv;
  if (line == "a=sendonly") return RtpTransceiverDirection::kSendOnly;
  if (line == "a=recvonly") return RtpTransceiverDirection::kRecvOnly;
  if (line == "a=inactive") return RtpTransceiverDirection::kInactive;
  return std::nullopt;
}

// Payload types with a fixed meaning that need no a=rtpmap.
std::optional<cricket::Codec> staticCodec(int payloadType, cricket::Codec::Type type) {
  struct Static {
    int payloadType;
    cricket::Codec::Type type;
    const char* name;
    int clockrate;
  };
  static constexpr Static kStatic[] = {
      {0, cricket::Codec::Type::kAudio, "PCMU", 8000},   {3, cricket::Codec::Type::kAudio, "GSM", 8000},
      {8, cricket::Codec::Type::kAudio, "PCMA", 8000},   {9, cricket::Codec::Type::kAudio, "G722", 8000},
      {13, cricket::Codec::Type::kAudio, "CN", 8000},    {18, cricket::Codec::Type::kAudio, "G729", 8000},
      {26, cricket::Codec::Type::kVideo, "JPEG", 90000}, {34, cricket::Codec::Type::kVideo, "H263", 90000},
  };
  for (const Static& entry : kStatic) {
    if (entry.payloadType == payloadType && entry.type == type) {
      return cricket::Codec(type, payloadType, entry.name, entry.clockrate, 1);
    }
  }
  return std::nullopt;
}

// Encoding names are case-insensitive; webrtcbin writes "OPUS" where the
// call core looks for "opus". Well-known names read in their usual
// spelling (the a=rtpmap line itself stays as written).
std::string usualName(std::string_view name) {
  static constexpr const char* kNames[] = {"opus", "red",  "rtx",  "ulpfec", "flexfec-03", "telephone-event",
                                           "CN",   "PCMU", "PCMA", "G722",   "VP8",        "VP9",
                                           "AV1",  "H264", "H265"};
  for (const char* known : kNames) {
    const std::string_view candidate(known);
    if (std::equal(name.begin(), name.end(), candidate.begin(), candidate.end(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        })) {
      return known;
    }
  }
  return std::string(name);
}

// Reads one m-section (its m= line and the lines after it) into `content`.
class SectionReader {
public:
  SectionReader(std::string_view mLine, webrtc::SdpParseError* error) : m_error(error) {
    m_text = std::make_shared<SdpSectionText>();
    m_text->mLine = std::string(mLine);
  }

  bool readMLine() {
    const std::string_view line = m_text->mLine;
    const auto fields = SdpLines::Fields(line.substr(2));
    if (fields.size() < 4) return SdpLines::Fail(m_error, line, "Expect line: m=<media> <port> <proto> <fmt> ...");
    const std::string_view port = fields[1].substr(0, fields[1].find('/'));
    const std::optional<int> portValue = toInt(port);
    if (!portValue || *portValue < 0 || *portValue > 65535) {
      return SdpLines::Fail(m_error, line, "Invalid port in m= line: " + std::string(fields[1]));
    }
    m_port = *portValue;
    m_text->mediaName = std::string(fields[0]);
    m_text->portField = std::string(fields[1]);
    m_text->protocol = std::string(fields[2]);
    for (size_t i = 3; i < fields.size(); ++i) m_text->formats.emplace_back(fields[i]);

    const bool rtp = m_text->protocol.find("RTP/") != std::string::npos;
    if (rtp && (m_text->mediaName == "audio" || m_text->mediaName == "video")) {
      m_codecType = m_text->mediaName == "audio" ? cricket::Codec::Type::kAudio : cricket::Codec::Type::kVideo;
      m_readsCodecs = true;
      std::set<int> seen;
      for (const std::string& format : m_text->formats) {
        const std::optional<int> payloadType = toPayloadType(format);
        if (!payloadType) return SdpLines::Fail(m_error, line, "Invalid payload type in m= line: " + format);
        if (!seen.insert(*payloadType).second) {
          return SdpLines::Fail(m_error, line, "Duplicate payload type in m= line: " + format);
        }
        cricket::Codec codec(m_codecType, *payloadType, "", 0, 1);
        if (auto known = staticCodec(*payloadType, m_codecType)) codec = *known;
        m_codecs.push_back(std::move(codec));
      }
    }
    return true;
  }

  bool readLine(std::string_view line) {
    SdpSectionText::Line entry{std::string(line), Kind::kOther, -1};
    if (auto mid = SdpLines::AttributeValue(line, "mid")) {
      m_mid = std::string(*mid);
    } else if (SdpLines::AttributeValue(line, "bundle-only")) {
      m_bundleOnly = true;
    } else if (SdpLines::AttributeValue(line, "rtcp-mux")) {
      m_rtcpMux = true;
    } else if (auto direction = directionOf(line)) {
      entry.kind = Kind::kDirection;
      m_text->direction = *direction;
    } else if (m_readsCodecs) {
      if (!readCodecLine(line, &entry)) return false;
    }
    m_text->lines.push_back(std::move(entry));
    return true;
  }

  void finish(cricket::ContentInfo* content) {
    std::unique_ptr<cricket::MediaContentDescription> description;
    cricket::MediaProtocolType protocolType = cricket::MediaProtocolType::kOther;
    if (m_readsCodecs) {
      protocolType = cricket::MediaProtocolType::kRtp;
      if (m_codecType == cricket::Codec::Type::kAudio) {
        description = std::make_unique<cricket::AudioContentDescription>();
      } else {
        description = std::make_unique<cricket::VideoContentDescription>();
      }
    } else if (m_text->mediaName == "application" && m_text->protocol.find("SCTP") != std::string::npos) {
      protocolType = cricket::MediaProtocolType::kSctp;
      description = std::make_unique<cricket::SctpDataContentDescription>();
    } else {
      description = std::make_unique<cricket::UnsupportedContentDescription>(m_text->mediaName);
    }
    m_text->codecs = m_codecs;
    description->set_media_name(m_text->mediaName);
    description->set_protocol(m_text->protocol);
    description->set_direction(m_text->direction);
    description->set_rtcp_mux(m_rtcpMux);
    description->set_codecs(m_codecs);
    description->set_source_text(std::move(m_text));
    *content = cricket::ContentInfo(protocolType);
    content->name = m_mid;
    content->bundle_only = m_bundleOnly;
    content->rejected = m_port == 0 && !m_bundleOnly;
    content->set_media_description(std::move(description));
  }

private:
  cricket::Codec* codecOf(int payloadType) {
    for (cricket::Codec& codec : m_codecs) {
      if (codec.id == payloadType) return &codec;
    }
    return nullptr;
  }

  // The payload type the line is about when it is one of the m= line's;
  // nullopt (and the line kept as written) otherwise.
  bool payloadOf(std::string_view line, std::string_view value, bool wildcardAllowed, cricket::Codec** codec,
                 std::string_view* rest) {
    const size_t space = value.find(' ');
    const std::string_view token = value.substr(0, space);
    *rest = space == std::string_view::npos ? std::string_view() : trim(value.substr(space + 1));
    *codec = nullptr;
    if (wildcardAllowed && token == "*") return true;
    const std::optional<int> payloadType = toPayloadType(token);
    if (!payloadType) return SdpLines::Fail(m_error, line, "Invalid payload type: " + std::string(token));
    *codec = codecOf(*payloadType);
    return true;
  }

  bool readCodecLine(std::string_view line, SdpSectionText::Line* entry) {
    cricket::Codec* codec = nullptr;
    std::string_view rest;
    if (auto rtpmap = SdpLines::AttributeValue(line, "rtpmap")) {
      if (!payloadOf(line, *rtpmap, false, &codec, &rest)) return false;
      // rtpmap:<pt> <name>/<clock rate>[/<channels>]
      const size_t slash = rest.find('/');
      const std::string_view name = rest.substr(0, slash);
      std::string_view clock = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
      std::string_view channels;
      if (const size_t second = clock.find('/'); second != std::string_view::npos) {
        channels = clock.substr(second + 1);
        clock = clock.substr(0, second);
      }
      const std::optional<int> clockrate = toInt(clock);
      const std::optional<int> channelCount = channels.empty() ? std::optional<int>(1) : toInt(channels);
      if (name.empty() || name.find(' ') != std::string_view::npos || !clockrate || *clockrate <= 0 || !channelCount ||
          *channelCount <= 0) {
        return SdpLines::Fail(m_error, line, "Expect a=rtpmap:<payload type> <encoding name>/<clock rate>[/<channels>]");
      }
      if (codec == nullptr) return true;  // not listed in the m= line: kept as written
      if (m_rtpmapSeen.count(codec->id) != 0) return SdpLines::Fail(m_error, line, "Duplicate a=rtpmap for one payload type");
      m_rtpmapSeen.insert(codec->id);
      codec->name = usualName(name);
      codec->clockrate = *clockrate;
      codec->channels = static_cast<size_t>(*channelCount);
      entry->kind = Kind::kRtpmap;
      entry->payloadType = codec->id;
    } else if (auto fmtp = SdpLines::AttributeValue(line, "fmtp")) {
      if (!payloadOf(line, *fmtp, false, &codec, &rest)) return false;
      if (codec == nullptr) return true;
      std::vector<std::string>& order = m_text->fmtpOrder[codec->id];
      size_t pos = 0;
      while (pos <= rest.size()) {
        size_t end = rest.find(';', pos);
        if (end == std::string_view::npos) end = rest.size();
        const std::string_view param = trim(rest.substr(pos, end - pos));
        pos = end + 1;
        if (param.empty()) continue;
        const size_t equals = param.find('=');
        std::string key = equals == std::string_view::npos ? std::string() : std::string(trim(param.substr(0, equals)));
        std::string value = std::string(equals == std::string_view::npos ? param : trim(param.substr(equals + 1)));
        if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
        codec->params[std::move(key)] = std::move(value);
      }
      entry->kind = Kind::kFmtp;
      entry->payloadType = codec->id;
    } else if (auto feedback = SdpLines::AttributeValue(line, "rtcp-fb")) {
      if (!payloadOf(line, *feedback, true, &codec, &rest)) return false;
      if (codec == nullptr || rest.empty()) return true;
      const size_t space = rest.find(' ');
      const std::string_view id = rest.substr(0, space);
      const std::string_view param = space == std::string_view::npos ? std::string_view() : trim(rest.substr(space));
      codec->AddFeedbackParam(cricket::FeedbackParam(std::string(id), std::string(param)));
      entry->kind = Kind::kRtcpFb;
      entry->payloadType = codec->id;
    }
    return true;
  }

  webrtc::SdpParseError* const m_error;
  std::shared_ptr<SdpSectionText> m_text;
  int m_port = 0;
  bool m_readsCodecs = false;
  cricket::Codec::Type m_codecType = cricket::Codec::Type::kAudio;
  std::vector<cricket::Codec> m_codecs;
  std::set<int> m_rtpmapSeen;
  std::string m_mid;
  bool m_bundleOnly = false;
  bool m_rtcpMux = false;
};

}  // namespace

std::unique_ptr<cricket::SessionDescription> SdpParser::Parse(const std::string& text, webrtc::SdpParseError* error) {
  std::vector<std::string_view> lines = SdpLines::Split(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    SdpLines::Fail(error, "", "The description is empty.");
    return nullptr;
  }
  auto description = std::make_unique<cricket::SessionDescription>();
  auto session = std::make_shared<SdpSessionText>();
  std::optional<SectionReader> section;
  auto finishSection = [&] {
    if (!section) return;
    cricket::ContentInfo content(cricket::MediaProtocolType::kOther);
    section->finish(&content);
    description->AddContent(std::move(content));
    section.reset();
  };
  for (const std::string_view line : lines) {
    if (line.size() < 2 || line[1] != '=') {
      SdpLines::Fail(error, line, "Invalid SDP line.");
      return nullptr;
    }
    if (line[0] == 'm') {
      finishSection();
      section.emplace(line, error);
      if (!section->readMLine()) return nullptr;
      continue;
    }
    if (!section) {
      session->lines.emplace_back(line);
    } else if (!section->readLine(line)) {
      return nullptr;
    }
  }
  finishSection();
  description->set_source_text(std::move(session));
  return description;
}

}  // namespace webrtc_engine
