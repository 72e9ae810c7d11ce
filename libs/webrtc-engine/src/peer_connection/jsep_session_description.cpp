#include "peer_connection/jsep_session_description.h"

#include <utility>

#include "sdp/sdp_parser.h"
#include "sdp/sdp_writer.h"

namespace webrtc {

const char* SdpTypeToString(SdpType type) {
  switch (type) {
    case SdpType::kOffer:
      return SessionDescriptionInterface::kOffer;
    case SdpType::kPrAnswer:
      return SessionDescriptionInterface::kPrAnswer;
    case SdpType::kAnswer:
      return SessionDescriptionInterface::kAnswer;
    case SdpType::kRollback:
      return SessionDescriptionInterface::kRollback;
  }
  return "";
}

absl::optional<SdpType> SdpTypeFromString(const std::string& type_str) {
  for (SdpType type : {SdpType::kOffer, SdpType::kPrAnswer, SdpType::kAnswer, SdpType::kRollback}) {
    if (type_str == SdpTypeToString(type)) return type;
  }
  return absl::nullopt;
}

JsepSessionDescription::JsepSessionDescription(SdpType type, std::string sdp, SdpSummary summary,
                                               std::unique_ptr<cricket::SessionDescription> description)
    : m_type(type), m_description(std::move(description)), m_sdp(std::move(sdp)), m_summary(std::move(summary)) {}

std::unique_ptr<JsepSessionDescription> JsepSessionDescription::Create(SdpType type, const std::string& sdp,
                                                                       SdpParseError* error) {
  if (type == SdpType::kRollback) {
    return std::unique_ptr<JsepSessionDescription>(
        new JsepSessionDescription(type, std::string(), SdpSummary(), nullptr));
  }
  std::optional<SdpSummary> summary = SdpSummary::Parse(sdp, error);
  if (!summary) return nullptr;
  std::string text = SdpSummary::NormalizeLineEnds(sdp);
  std::unique_ptr<cricket::SessionDescription> description = webrtc_engine::SdpParser::Parse(text, error);
  if (!description) return nullptr;
  return std::unique_ptr<JsepSessionDescription>(
      new JsepSessionDescription(type, std::move(text), std::move(*summary), std::move(description)));
}

std::unique_ptr<SessionDescriptionInterface> JsepSessionDescription::Clone() const {
  refresh();
  std::lock_guard lock(m_mutex);
  return std::unique_ptr<SessionDescriptionInterface>(
      new JsepSessionDescription(m_type, m_sdp, m_summary, m_description ? m_description->Clone() : nullptr));
}

cricket::SessionDescription* JsepSessionDescription::description() {
  m_editable = m_description != nullptr;
  return m_description.get();
}

void JsepSessionDescription::refresh() const {
  if (!m_editable) return;
  std::string text = webrtc_engine::SdpWriter::Write(*m_description);
  std::lock_guard lock(m_mutex);
  if (text == m_sdp) return;
  // An edit that leaves text the summary cannot read keeps the last
  // summary; webrtcbin turns the text down when it is applied.
  if (std::optional<SdpSummary> summary = SdpSummary::Parse(text, nullptr)) m_summary = std::move(*summary);
  m_sdp = std::move(text);
}

const SdpSummary& JsepSessionDescription::summary() const {
  refresh();
  return m_summary;
}

const std::string& JsepSessionDescription::sdp() const {
  refresh();
  return m_sdp;
}

bool JsepSessionDescription::ToString(std::string* out) const {
  if (out == nullptr) return false;
  *out = sdp();
  return true;
}

std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp,
                                                                      SdpParseError* error) {
  return JsepSessionDescription::Create(type, sdp, error);
}

std::unique_ptr<SessionDescriptionInterface> CreateSessionDescription(SdpType type, const std::string& sdp) {
  return JsepSessionDescription::Create(type, sdp, nullptr);
}

SessionDescriptionInterface* CreateSessionDescription(const std::string& type, const std::string& sdp,
                                                      SdpParseError* error) {
  const absl::optional<SdpType> parsed = SdpTypeFromString(type);
  if (!parsed) {
    if (error != nullptr) {
      error->line = type;
      error->description = "Unknown description type";
    }
    return nullptr;
  }
  return JsepSessionDescription::Create(*parsed, sdp, error).release();
}

}  // namespace webrtc
