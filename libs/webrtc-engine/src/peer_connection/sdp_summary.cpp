#include "peer_connection/sdp_summary.h"

#include <charconv>
#include <string_view>

#include "peer_connection/candidate_attribute.h"

namespace webrtc {

namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string_view> splitSpaces(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    tokens.push_back(text.substr(start, end - start));
    pos = end;
  }
  return tokens;
}

bool toPort(std::string_view text, int* port) {
  // "port/count" is allowed in m= lines.
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) text = text.substr(0, slash);
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *port);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && *port >= 0 && *port <= 65535;
}

bool fail(SdpParseError* error, std::string_view line, std::string description) {
  if (error != nullptr) {
    error->line = std::string(line);
    error->description = std::move(description);
  }
  return false;
}

// The attribute's value after "a=<name>:", or nullopt when the line is
// another attribute.
std::optional<std::string_view> attributeValue(std::string_view line, std::string_view name) {
  if (!line.starts_with("a=")) return std::nullopt;
  line.remove_prefix(2);
  if (!line.starts_with(name)) return std::nullopt;
  line.remove_prefix(name.size());
  if (line.empty()) return std::string_view();
  if (line.front() != ':') return std::nullopt;
  return line.substr(1);
}

}  // namespace

std::optional<SdpSummary> SdpSummary::Parse(const std::string& text, SdpParseError* error) {
  std::vector<std::string_view> lines = splitLines(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    fail(error, "", "The description is empty.");
    return std::nullopt;
  }

  SdpSummary summary;
  std::string sessionUfrag;
  std::string sessionPwd;
  bool sessionFingerprint = false;
  bool sawOrigin = false;
  bool sawName = false;
  bool sawTiming = false;
  MediaSection* section = nullptr;

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.size() < 2 || line[1] != '=' || line[0] < 'a' || line[0] > 'z') {
      fail(error, line, "Invalid SDP line.");
      return std::nullopt;
    }
    if (i == 0) {
      if (line != "v=0") {
        fail(error, line, "Expect line: v=0");
        return std::nullopt;
      }
      continue;
    }
    const char kind = line[0];
    const std::string_view value = line.substr(2);
    if (kind == 'v') {
      fail(error, line, "Duplicate v= line.");
      return std::nullopt;
    }
    if (kind == 'o') {
      const auto fields = splitSpaces(value);
      if (section != nullptr || sawOrigin || fields.size() != 6) {
        fail(error, line, "Expect line: o=<username> <sess-id> <sess-version> <nettype> <addrtype> <address>");
        return std::nullopt;
      }
      summary.m_sessionId = std::string(fields[1]);
      summary.m_sessionVersion = std::string(fields[2]);
      sawOrigin = true;
      continue;
    }
    if (!sawOrigin) {
      fail(error, line, "Expect line: o= after v=");
      return std::nullopt;
    }
    if (kind == 's') {
      sawName = true;
      continue;
    }
    if (kind == 't') {
      if (splitSpaces(value).size() != 2) {
        fail(error, line, "Expect line: t=<start-time> <stop-time>");
        return std::nullopt;
      }
      sawTiming = true;
      continue;
    }
    if (kind == 'm') {
      if (!sawName || !sawTiming) {
        fail(error, line, "Expect s= and t= lines before the first m= line");
        return std::nullopt;
      }
      const auto fields = splitSpaces(value);
      MediaSection next;
      if (fields.size() < 4 || !toPort(fields[1], &next.port)) {
        fail(error, line, "Expect line: m=<media> <port> <proto> <fmt> ...");
        return std::nullopt;
      }
      next.media = std::string(fields[0]);
      next.protocol = std::string(fields[2]);
      summary.m_sections.push_back(std::move(next));
      section = &summary.m_sections.back();
      continue;
    }
    if (kind == 'c') {
      if (splitSpaces(value).size() != 3) {
        fail(error, line, "Expect line: c=<nettype> <addrtype> <connection-address>");
        return std::nullopt;
      }
      continue;
    }
    if (kind != 'a') continue;  // b=, i=, k=, ... carry nothing the engine reads

    if (auto mid = attributeValue(line, "mid")) {
      if (section == nullptr || mid->empty()) {
        fail(error, line, "Expect a=mid:<identifier> inside an m= section");
        return std::nullopt;
      }
      section->mid = std::string(*mid);
    } else if (auto ufrag = attributeValue(line, "ice-ufrag")) {
      if (ufrag->empty()) {
        fail(error, line, "Empty ICE user fragment");
        return std::nullopt;
      }
      (section != nullptr ? section->iceUfrag : sessionUfrag) = std::string(*ufrag);
    } else if (auto pwd = attributeValue(line, "ice-pwd")) {
      if (pwd->empty()) {
        fail(error, line, "Empty ICE password");
        return std::nullopt;
      }
      (section != nullptr ? section->icePwd : sessionPwd) = std::string(*pwd);
    } else if (auto fingerprint = attributeValue(line, "fingerprint")) {
      if (splitSpaces(*fingerprint).size() != 2) {
        fail(error, line, "Expect a=fingerprint:<hash-function> <fingerprint>");
        return std::nullopt;
      }
      (section != nullptr ? section->hasFingerprint : sessionFingerprint) = true;
    } else if (auto options = attributeValue(line, "ice-options")) {
      for (std::string_view option : splitSpaces(*options)) summary.m_trickle = summary.m_trickle || option == "trickle";
    } else if (attributeValue(line, "bundle-only")) {
      if (section != nullptr) section->bundleOnly = true;
    } else if (attributeValue(line, "rtcp-mux")) {
      if (section != nullptr) section->rtcpMux = true;
    } else if (attributeValue(line, "candidate")) {
      cricket::Candidate candidate;
      std::string reason;
      if (!CandidateAttribute::Parse(line, &candidate, &reason)) {
        fail(error, line, reason);
        return std::nullopt;
      }
    }
  }
  if (!sawName || !sawTiming) {
    fail(error, lines.back(), "Expect s= and t= lines");
    return std::nullopt;
  }
  for (MediaSection& media : summary.m_sections) {
    if (media.iceUfrag.empty()) media.iceUfrag = sessionUfrag;
    if (media.icePwd.empty()) media.icePwd = sessionPwd;
    media.hasFingerprint = media.hasFingerprint || sessionFingerprint;
  }
  return summary;
}

std::string SdpSummary::NormalizeLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 64);
  std::vector<std::string_view> lines = splitLines(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  for (std::string_view line : lines) {
    out.append(line);
    out.append("\r\n");
  }
  return out;
}

std::string SdpSummary::ReplaceIceCredentials(const std::string& text, const std::string& ufrag,
                                              const std::string& pwd) {
  std::string out;
  out.reserve(text.size() + 64);
  const std::string normalized = NormalizeLineEnds(text);
  for (std::string_view line : splitLines(normalized)) {
    if (attributeValue(line, "ice-ufrag")) {
      out += "a=ice-ufrag:" + ufrag;
    } else if (attributeValue(line, "ice-pwd")) {
      out += "a=ice-pwd:" + pwd;
    } else {
      out.append(line);
    }
    out.append("\r\n");
  }
  return out;
}

std::optional<std::string> SdpSummary::CheckUsable() const {
  for (size_t i = 0; i < m_sections.size(); ++i) {
    const MediaSection& media = m_sections[i];
    const std::string where = "m-section " + std::to_string(i) + " (" + media.media + ")";
    if (media.mid.empty()) return where + " has no a=mid line";
    if (media.rejected()) continue;
    if (media.iceUfrag.empty() || media.icePwd.empty()) return where + " has no ICE credentials";
    if (!media.hasFingerprint) return where + " has no DTLS fingerprint";
  }
  for (size_t i = 0; i < m_sections.size(); ++i) {
    if (indexOfMid(m_sections[i].mid) != static_cast<int>(i)) return "the mid '" + m_sections[i].mid + "' is used twice";
  }
  return std::nullopt;
}

int SdpSummary::indexOfMid(const std::string& mid) const {
  for (size_t i = 0; i < m_sections.size(); ++i) {
    if (m_sections[i].mid == mid) return static_cast<int>(i);
  }
  return -1;
}

std::string SdpSummary::firstIceUfrag() const {
  for (const MediaSection& media : m_sections) {
    if (!media.rejected() && !media.iceUfrag.empty()) return media.iceUfrag;
  }
  return {};
}

}  // namespace webrtc
