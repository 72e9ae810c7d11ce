#pragma once

// What the peer connection reads out of SDP text, after checking that the
// text is well-formed: the o= line, and per m-section its kind, port,
// protocol, mid, ICE credentials, DTLS fingerprint and candidates. Also the
// one rewrite the engine makes to descriptions webrtcbin creates: new ICE
// credentials for an ICE restart. Plain value; any thread.

#include <optional>
#include <string>
#include <vector>

#include "api/jsep.h"

namespace webrtc {

class SdpSummary {
public:
  struct MediaSection {
    std::string media;  // "audio", "video", "application"
    int port = 0;
    std::string protocol;
    std::string mid;
    std::string iceUfrag;  // the section's own, else the session's
    std::string icePwd;
    bool hasFingerprint = false;  // the section's own or the session's
    bool bundleOnly = false;
    bool rtcpMux = false;
    // Port 0 without bundle-only: the far end turned the section down.
    bool rejected() const { return port == 0 && !bundleOnly; }
  };

  // Null with `error` filled (when given) when the text is not well-formed
  // SDP. Accepts LF or CRLF line ends.
  static std::optional<SdpSummary> Parse(const std::string& text, SdpParseError* error);

  // The text with CRLF line ends and a final line end.
  static std::string NormalizeLineEnds(const std::string& text);

  // Every a=ice-ufrag and a=ice-pwd line of `text` set to the given values.
  static std::string ReplaceIceCredentials(const std::string& text, const std::string& ufrag, const std::string& pwd);

  // Why the description cannot be used by a peer connection (no mid, no ICE
  // credentials, no fingerprint), or nullopt when it can.
  std::optional<std::string> CheckUsable() const;

  const std::string& sessionId() const { return m_sessionId; }
  const std::string& sessionVersion() const { return m_sessionVersion; }
  const std::vector<MediaSection>& sections() const { return m_sections; }
  // The index of the m-section with that mid, or -1.
  int indexOfMid(const std::string& mid) const;
  // The first non-rejected section's user fragment; empty when none.
  std::string firstIceUfrag() const;
  // Whether the session says "a=ice-options:trickle".
  bool trickle() const { return m_trickle; }

private:
  std::string m_sessionId;
  std::string m_sessionVersion;
  std::vector<MediaSection> m_sections;
  bool m_trickle = false;
};

}  // namespace webrtc
