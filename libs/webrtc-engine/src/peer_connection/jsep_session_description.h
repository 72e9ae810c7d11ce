#pragma once

// The engine's session description: the SDP text (CRLF line ends) with its
// type, what SdpSummary read from it, and the editable model
// (cricket::SessionDescription). Created by CreateSessionDescription and by
// the peer connection for the offers and answers webrtcbin makes. Once the
// model has been handed out for editing, the text and the summary are
// written afresh from it whenever they are read. Used from one thread at a
// time; reads from several threads are safe while nobody edits.

#include <memory>
#include <mutex>
#include <string>

#include "api/jsep.h"
#include "pc/session_description.h"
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
  std::string session_id() const override { return summary().sessionId(); }
  std::string session_version() const override { return summary().sessionVersion(); }
  size_t number_of_mediasections() const override { return summary().sections().size(); }
  cricket::SessionDescription* description() override;
  const cricket::SessionDescription* description() const override { return m_description.get(); }
  bool ToString(std::string* out) const override;

  // Both follow the edits made through description().
  const SdpSummary& summary() const;
  const std::string& sdp() const;

private:
  JsepSessionDescription(SdpType type, std::string sdp, SdpSummary summary,
                         std::unique_ptr<cricket::SessionDescription> description);

  // Writes the model back into m_sdp and m_summary when it may have been
  // edited.
  void refresh() const;

  const SdpType m_type;
  std::unique_ptr<cricket::SessionDescription> m_description;
  bool m_editable = false;  // description() handed out the model
  mutable std::mutex m_mutex;
  mutable std::string m_sdp;
  mutable SdpSummary m_summary;
};

}  // namespace webrtc
