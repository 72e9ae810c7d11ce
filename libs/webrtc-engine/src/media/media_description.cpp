#include "media/media_description.h"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace webrtc_engine {

namespace {

using webrtc::RtpTransceiverDirection;

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::optional<long> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return value;
}

cricket::MediaType kindOf(const char* media) {
  if (media == nullptr) return cricket::MEDIA_TYPE_UNSUPPORTED;
  if (g_str_equal(media, "audio")) return cricket::MEDIA_TYPE_AUDIO;
  if (g_str_equal(media, "video")) return cricket::MEDIA_TYPE_VIDEO;
  if (g_str_equal(media, "application")) return cricket::MEDIA_TYPE_DATA;
  return cricket::MEDIA_TYPE_UNSUPPORTED;
}

void readSection(const GstSDPMedia* media, MediaDescription::Section& section) {
  section.kind = kindOf(gst_sdp_media_get_media(media));
  section.port = static_cast<int>(gst_sdp_media_get_port(media));
  std::map<int, RtpCodec> codecs;
  std::vector<int> order;
  for (guint i = 0; i < gst_sdp_media_formats_len(media); ++i) {
    const std::optional<long> pt = number(gst_sdp_media_get_format(media, i));
    if (!pt || *pt < 0 || *pt > 127) continue;
    RtpCodec codec;
    codec.kind = section.kind;
    codec.payloadType = static_cast<int>(*pt);
    codecs[codec.payloadType] = codec;
    order.push_back(codec.payloadType);
  }
  std::set<uint32_t> retransmission;
  std::vector<uint32_t> ssrcs;
  for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
    const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, i);
    const std::string key = attribute->key != nullptr ? attribute->key : "";
    const std::string value = attribute->value != nullptr ? trim(attribute->value) : "";
    if (key == "mid") {
      section.mid = value;
    } else if (key == "sendrecv") {
      section.direction = RtpTransceiverDirection::kSendRecv;
    } else if (key == "sendonly") {
      section.direction = RtpTransceiverDirection::kSendOnly;
    } else if (key == "recvonly") {
      section.direction = RtpTransceiverDirection::kRecvOnly;
    } else if (key == "inactive") {
      section.direction = RtpTransceiverDirection::kInactive;
    } else if (key == "bundle-only") {
      section.bundleOnly = true;
    } else if (key == "rtpmap" || key == "fmtp" || key == "rtcp-fb") {
      const size_t space = value.find(' ');
      const std::optional<long> pt = number(value.substr(0, space));
      if (!pt || codecs.count(static_cast<int>(*pt)) == 0 || space == std::string::npos) continue;
      RtpCodec& codec = codecs[static_cast<int>(*pt)];
      const std::string rest = trim(value.substr(space + 1));
      if (key == "rtpmap") {
        const std::vector<std::string> parts = split(rest, '/');
        if (parts.empty()) continue;
        codec.name = parts[0];
        if (parts.size() > 1) codec.clockRate = static_cast<int>(number(parts[1]).value_or(0));
        if (parts.size() > 2) codec.channels = static_cast<int>(number(parts[2]).value_or(0));
      } else if (key == "fmtp") {
        for (const std::string& pair : split(rest, ';')) {
          const size_t equals = pair.find('=');
          if (equals == std::string::npos) continue;
          codec.parameters[trim(pair.substr(0, equals))] = trim(pair.substr(equals + 1));
        }
      } else {
        codec.feedback.push_back(rest);
      }
    } else if (key == "ssrc") {
      // "<ssrc> msid:<stream> <track>" or "<ssrc> cname:<name>".
      const size_t space = value.find(' ');
      const std::optional<long> ssrc = number(value.substr(0, space));
      if (!ssrc) continue;
      const auto id = static_cast<uint32_t>(*ssrc);
      if (std::find(ssrcs.begin(), ssrcs.end(), id) == ssrcs.end()) ssrcs.push_back(id);
      if (space == std::string::npos) continue;
      const std::string rest = trim(value.substr(space + 1));
      if (rest.rfind("msid:", 0) == 0 && section.streamIds.empty()) {
        const std::vector<std::string> parts = split(rest.substr(5), ' ');
        if (!parts.empty() && parts[0] != "-") section.streamIds.push_back(parts[0]);
        if (parts.size() > 1 && section.trackId.empty()) section.trackId = parts[1];
      }
    } else if (key == "ssrc-group") {
      // "FID <media> <retransmission>": the second one carries no media of its own.
      const std::vector<std::string> parts = split(value, ' ');
      if (parts.size() >= 3 && parts[0] == "FID") {
        if (const std::optional<long> rtx = number(parts[2])) retransmission.insert(static_cast<uint32_t>(*rtx));
      }
    } else if (key == "msid") {
      const std::vector<std::string> parts = split(value, ' ');
      if (!parts.empty() && parts[0] != "-" &&
          std::find(section.streamIds.begin(), section.streamIds.end(), parts[0]) == section.streamIds.end()) {
        section.streamIds.push_back(parts[0]);
      }
      if (parts.size() > 1) section.trackId = parts[1];
    }
  }
  for (uint32_t ssrc : ssrcs) {
    if (retransmission.count(ssrc) == 0) section.ssrcs.push_back(ssrc);
  }
  for (int pt : order) {
    if (!codecs[pt].name.empty()) section.codecs.push_back(codecs[pt]);
  }
}

}  // namespace

bool RtpCodec::samePayload(const RtpCodec& other) const {
  return kind == other.kind && payloadType == other.payloadType && equalsIgnoringCase(name, other.name) &&
         clockRate == other.clockRate;
}

bool MediaDescription::Section::sends() const {
  return direction == RtpTransceiverDirection::kSendRecv || direction == RtpTransceiverDirection::kSendOnly;
}

bool MediaDescription::Section::receives() const {
  return direction == RtpTransceiverDirection::kSendRecv || direction == RtpTransceiverDirection::kRecvOnly;
}

const RtpCodec* MediaDescription::Section::codecWithPayloadType(int payloadType) const {
  for (const RtpCodec& codec : codecs) {
    if (codec.payloadType == payloadType) return &codec;
  }
  return nullptr;
}

std::optional<MediaDescription> MediaDescription::Parse(const std::string& sdp) {
  GstSDPMessage* message = nullptr;
  if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK || message == nullptr) {
    if (message != nullptr) gst_sdp_message_free(message);
    return std::nullopt;
  }
  MediaDescription description;
  for (guint i = 0; i < gst_sdp_message_medias_len(message); ++i) {
    Section section;
    readSection(gst_sdp_message_get_media(message, i), section);
    description.m_sections.push_back(std::move(section));
  }
  gst_sdp_message_free(message);
  return description;
}

const MediaDescription::Section* MediaDescription::sectionWithMid(const std::string& mid) const {
  const int index = indexOfMid(mid);
  return index < 0 ? nullptr : &m_sections[static_cast<size_t>(index)];
}

int MediaDescription::indexOfMid(const std::string& mid) const {
  if (mid.empty()) return -1;
  for (size_t i = 0; i < m_sections.size(); ++i) {
    if (m_sections[i].mid == mid) return static_cast<int>(i);
  }
  return -1;
}

std::string MediaDescription::RewriteTrackIds(const std::string& sdp,
                                              const std::map<std::string, std::string>& trackIds) {
  if (trackIds.empty()) return sdp;
  std::vector<std::string> lines;
  {
    size_t start = 0;
    while (start < sdp.size()) {
      size_t end = sdp.find('\n', start);
      if (end == std::string::npos) end = sdp.size();
      std::string line = sdp.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
      start = end + 1;
    }
  }
  std::vector<std::string> out;
  out.reserve(lines.size() + 4);
  std::string pendingMsid;  // the a=msid line the current section lacks
  bool sectionHasMsid = false;
  auto closeSection = [&] {
    if (!pendingMsid.empty() && !sectionHasMsid) out.push_back(pendingMsid);
    pendingMsid.clear();
    sectionHasMsid = false;
  };
  for (std::string& line : lines) {
    if (line.rfind("m=", 0) == 0) closeSection();
    if (line.rfind("a=msid:", 0) == 0) sectionHasMsid = true;
    if (line.rfind("a=ssrc:", 0) == 0) {
      const size_t msid = line.find(" msid:");
      if (msid != std::string::npos) {
        const size_t trackAt = line.find(' ', msid + 6);
        if (trackAt != std::string::npos) {
          const auto found = trackIds.find(line.substr(trackAt + 1));
          if (found != trackIds.end()) {
            const std::string stream = line.substr(msid + 6, trackAt - msid - 6);
            line = line.substr(0, trackAt + 1) + found->second;
            pendingMsid = "a=msid:" + stream + " " + found->second;
          }
        }
      }
    }
    out.push_back(std::move(line));
  }
  // The text ends with a line end: the last element is the empty remainder.
  const bool trailingEmpty = !out.empty() && out.back().empty();
  if (trailingEmpty) out.pop_back();
  closeSection();
  std::string text;
  for (const std::string& line : out) text += line + "\r\n";
  return text;
}

}  // namespace webrtc_engine
