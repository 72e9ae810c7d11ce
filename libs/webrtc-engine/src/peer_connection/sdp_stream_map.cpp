#include "peer_connection/sdp_stream_map.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>
#include <string_view>

namespace webrtc {

namespace {

template <class T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find(separator, start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) parts.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// "<msid-id> <track-id>" (the track part is optional in the grammar).
std::string trackOfMsid(std::string_view value) {
  const auto parts = split(trimmed(value), ' ');
  return parts.size() >= 2 ? std::string(parts[1]) : std::string();
}

SdpStreamMap::Codec& codecEntry(SdpStreamMap::Section& section, int payloadType) {
  for (auto& codec : section.codecs) {
    if (codec.payloadType == payloadType) return codec;
  }
  SdpStreamMap::Codec& codec = section.codecs.emplace_back();
  codec.payloadType = payloadType;
  return codec;
}

}  // namespace

const SdpStreamMap::Codec* SdpStreamMap::Section::codec(int payloadType) const {
  for (const auto& codec : codecs) {
    if (codec.payloadType == payloadType && !codec.name.empty()) return &codec;
  }
  return nullptr;
}

SdpStreamMap SdpStreamMap::Parse(const std::string& text) {
  SdpStreamMap map;
  std::istringstream lines(text);
  std::string raw;
  while (std::getline(lines, raw)) {
    const std::string_view line = trimmed(raw);
    if (line.size() < 2 || line[1] != '=') continue;
    if (line[0] == 'm') {
      const auto fields = split(line.substr(2), ' ');
      Section& section = map.m_sections.emplace_back();
      if (!fields.empty()) section.media = std::string(fields[0]);
      if (fields.size() > 1) section.rejected = number<int>(split(fields[1], '/')[0]).value_or(-1) == 0;
      for (size_t i = 3; i < fields.size(); ++i) {
        if (const auto pt = number<int>(fields[i])) section.payloadTypes.push_back(*pt);
      }
      continue;
    }
    if (line[0] != 'a' || map.m_sections.empty()) continue;
    Section& section = map.m_sections.back();
    const std::string_view attribute = line.substr(2);
    const size_t colon = attribute.find(':');
    const std::string_view name = attribute.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : attribute.substr(colon + 1);
    if (name == "mid") {
      section.mid = std::string(trimmed(value));
    } else if (name == "sendrecv" || name == "sendonly" || name == "recvonly" || name == "inactive") {
      section.direction = std::string(name);
    } else if (name == "bundle-only") {
      // Port 0 rejects a section unless it is only bundled.
      section.rejected = false;
    } else if (name == "msid") {
      section.trackId = trackOfMsid(value);
    } else if (name == "rtpmap" || name == "fmtp") {
      const size_t space = value.find(' ');
      if (space == std::string_view::npos) continue;
      const auto pt = number<int>(value.substr(0, space));
      if (!pt) continue;
      const std::string_view rest = trimmed(value.substr(space + 1));
      if (name == "fmtp") {
        codecEntry(section, *pt).fmtp = std::string(rest);
        continue;
      }
      const auto parts = split(rest, '/');
      if (parts.size() < 2) continue;
      const auto clock = number<uint32_t>(parts[1]);
      if (!clock) continue;
      Codec& codec = codecEntry(section, *pt);
      codec.name = std::string(parts[0]);
      codec.clockRate = *clock;
      if (parts.size() > 2) codec.channels = number<uint32_t>(parts[2]);
    } else if (name == "ssrc") {
      const size_t space = value.find(' ');
      const auto ssrc = number<uint32_t>(value.substr(0, space));
      if (!ssrc) continue;
      SsrcInfo& info = map.m_ssrcs[*ssrc];
      info.section = map.m_sections.size() - 1;
      if (space == std::string_view::npos) continue;
      const std::string_view rest = value.substr(space + 1);
      if (rest.starts_with("msid:")) info.trackId = trackOfMsid(rest.substr(5));
    } else if (name == "ssrc-group") {
      const auto parts = split(value, ' ');
      if (parts.size() == 3 && parts[0] == "FID") {
        const auto primary = number<uint32_t>(parts[1]);
        const auto rtx = number<uint32_t>(trimmed(parts[2]));
        if (primary && rtx) map.m_rtx[*primary] = *rtx;
      }
    }
  }
  // A retransmission SSRC is not a stream of its own.
  for (const auto& [primary, rtx] : map.m_rtx) map.m_ssrcs.erase(rtx);
  return map;
}

const SdpStreamMap::Section* SdpStreamMap::sectionOfMid(const std::string& mid) const {
  if (mid.empty()) return nullptr;
  const auto it = std::find_if(m_sections.begin(), m_sections.end(),
                               [&](const Section& section) { return section.mid == mid; });
  return it == m_sections.end() ? nullptr : &*it;
}

const SdpStreamMap::Section* SdpStreamMap::sectionOfSsrc(uint32_t ssrc) const {
  const auto it = m_ssrcs.find(ssrc);
  return it == m_ssrcs.end() ? nullptr : &m_sections[it->second.section];
}

std::string SdpStreamMap::trackIdOfSsrc(uint32_t ssrc) const {
  const auto it = m_ssrcs.find(ssrc);
  if (it == m_ssrcs.end()) return {};
  return it->second.trackId.empty() ? m_sections[it->second.section].trackId : it->second.trackId;
}

std::optional<uint32_t> SdpStreamMap::rtxSsrcOf(uint32_t ssrc) const {
  const auto it = m_rtx.find(ssrc);
  return it == m_rtx.end() ? std::nullopt : std::optional<uint32_t>(it->second);
}

std::string SdpStreamMap::MimeType(const std::string& media, const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return media + "/" + (lower == "opus" ? lower : name);
}

}  // namespace webrtc
