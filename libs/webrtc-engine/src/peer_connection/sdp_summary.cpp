#include "peer_connection/sdp_summary.h"

#include <charconv>
#include <string_view>

#include "peer_connection/candidate_attribute.h"
#include "sdp/sdp_lines.h"

namespace webrtc {

namespace {

using webrtc_engine::SdpLines;

bool toPort(std::string_view text, int* port) {
  // "port/count" is allowed in m= lines.
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) text = text.substr(0, slash);
  if (text.empty()) return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *port);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && *port >= 0 && *port <= 65535;
}

}  // namespace

std::optional<SdpSummary> SdpSummary::Parse(const std::string& text, SdpParseError* error) {
  std::vector<std::string_view> lines = SdpLines::Split(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.empty()) {
    SdpLines::Fail(error, "", "The description is empty.");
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
      SdpLines::Fail(error, line, "Invalid SDP line.");
      return std::nullopt;
    }
    if (i == 0) {
      if (line != "v=0") {
        SdpLines::Fail(error, line, "Expect line: v=0");
        return std::nullopt;
      }
      continue;
    }
    const char kind = line[0];
    const std::string_view value = line.substr(2);
    if (kind == 'v') {
      SdpLines::Fail(error, line, "Duplicate v= line.");
      return std::nullopt;
    }
    if (kind == 'o') {
      const auto fields = SdpLines::Fields(value);
      if (section != nullptr || sawOrigin || fields.size() != 6) {
        SdpLines::Fail(error, line, "Expect line: o=<username> <sess-id> <sess-version> <nettype> <addrtype> <address>");
        return std::nullopt;
      }
      summary.m_sessionId = std::string(fields[1]);
      summary.m_sessionVersion = std::string(fields[2]);
      sawOrigin = true;
      continue;
    }
    if (!sawOrigin) {
      SdpLines::Fail(error, line, "Expect line: o= after v=");
      return std::nullopt;
    }
    if (kind == 's') {
      sawName = true;
      continue;
    }
    if (kind == 't') {
      if (SdpLines::Fields(value).size() != 2) {
        SdpLines::Fail(error, line, "Expect line: t=<start-time> <stop-time>");
        return std::nullopt;
      }
      sawTiming = true;
      continue;
    }
    if (kind == 'm') {
      if (!sawName || !sawTiming) {
        SdpLines::Fail(error, line, "Expect s= and t= lines before the first m= line");
        return std::nullopt;
      }
      const auto fields = SdpLines::Fields(value);
      MediaSection next;
      if (fields.size() < 4 || !toPort(fields[1], &next.port)) {
        SdpLines::Fail(error, line, "Expect line: m=<media> <port> <proto> <fmt> ...");
        return std::nullopt;
      }
      next.media = std::string(fields[0]);
      next.protocol = std::string(fields[2]);
      summary.m_sections.push_back(std::move(next));
      section = &summary.m_sections.back();
      continue;
    }
    if (kind == 'c') {
      if (SdpLines::Fields(value).size() != 3) {
        SdpLines::Fail(error, line, "Expect line: c=<nettype> <addrtype> <connection-address>");
        return std::nullopt;
      }
      continue;
    }
    if (kind != 'a') continue;  // b=, i=, k=, ... carry nothing the engine reads

    if (auto mid = SdpLines::AttributeValue(line, "mid")) {
      if (section == nullptr || mid->empty()) {
        SdpLines::Fail(error, line, "Expect a=mid:<identifier> inside an m= section");
        return std::nullopt;
      }
      section->mid = std::string(*mid);
    } else if (auto ufrag = SdpLines::AttributeValue(line, "ice-ufrag")) {
      if (ufrag->empty()) {
        SdpLines::Fail(error, line, "Empty ICE user fragment");
        return std::nullopt;
      }
      (section != nullptr ? section->iceUfrag : sessionUfrag) = std::string(*ufrag);
    } else if (auto pwd = SdpLines::AttributeValue(line, "ice-pwd")) {
      if (pwd->empty()) {
        SdpLines::Fail(error, line, "Empty ICE password");
        return std::nullopt;
      }
      (section != nullptr ? section->icePwd : sessionPwd) = std::string(*pwd);
    } else if (auto fingerprint = SdpLines::AttributeValue(line, "fingerprint")) {
      if (SdpLines::Fields(*fingerprint).size() != 2) {
        SdpLines::Fail(error, line, "Expect a=fingerprint:<hash-function> <fingerprint>");
        return std::nullopt;
      }
      (section != nullptr ? section->hasFingerprint : sessionFingerprint) = true;
    } else if (auto options = SdpLines::AttributeValue(line, "ice-options")) {
      for (std::string_view option : SdpLines::Fields(*options)) summary.m_trickle = summary.m_trickle || option == "trickle";
    } else if (SdpLines::AttributeValue(line, "bundle-only")) {
      if (section != nullptr) section->bundleOnly = true;
    } else if (SdpLines::AttributeValue(line, "rtcp-mux")) {
      if (section != nullptr) section->rtcpMux = true;
    } else if (SdpLines::AttributeValue(line, "candidate")) {
      cricket::Candidate candidate;
      std::string reason;
      if (!CandidateAttribute::Parse(line, &candidate, &reason)) {
        SdpLines::Fail(error, line, reason);
        return std::nullopt;
      }
    }
  }
  if (!sawName || !sawTiming) {
    SdpLines::Fail(error, lines.back(), "Expect s= and t= lines");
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
  std::vector<std::string_view> lines = SdpLines::Split(text);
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
  for (std::string_view line : SdpLines::Split(normalized)) {
    if (SdpLines::AttributeValue(line, "ice-ufrag")) {
      out += "a=ice-ufrag:" + ufrag;
    } else if (SdpLines::AttributeValue(line, "ice-pwd")) {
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
