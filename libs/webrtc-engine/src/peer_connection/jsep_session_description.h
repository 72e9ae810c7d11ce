#pragma once

// The engine's session description: the SDP text (CRLF line ends) with its
// type and what SdpSummary read from it. Created by CreateSessionDescription
// and by the peer connection for the offers and answers webrtcbin makes.
// Immutable after construction; any thread.

#include <memory>
#include <string>

#include "api/jsep.h"
#include "peer_connection/sdp_summary.h"

namespace webrtc {

class JsepSessionDescription final : public SessionDescriptionInterface {
public:
  // Null with `error` filled when the text does not parse; a rollback takes
  // any text.
  static std::unique_ptr<JsepSessionDescription> Create(SdpType type, const std::string& sdp, SdpParseError* error);

  std::unique_ptr<SessionDescriptionInterface> Clone() const override;
  SdpType GetType() const override { return m_type; }
  std::string type() const override { return SdpTypeToString(m_type); }
  std::string session_id() const override { return m_summary.sessionId(); }
  std::string session_version() const override { return m_summary.sessionVersion(); }
  size_t number_of_mediasections() const override { return m_summary.sections().size(); }
  bool ToString(std::string* out) const override;

  const SdpSummary& summary() const { return m_summary; }
  const std::string& sdp() const { return m_sdp; }

private:
  JsepSessionDescription(SdpType type, std::string sdp, SdpSummary summary);

  SdpType m_type;
  std::string m_sdp;
  SdpSummary m_summary;
};

}  // namespace webrtc
