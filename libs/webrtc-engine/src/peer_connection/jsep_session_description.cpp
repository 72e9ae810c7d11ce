#include "peer_connection/jsep_session_description.h"

#include <utility>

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

JsepSessionDescription::JsepSessionDescription(SdpType type, std::string sdp, SdpSummary summary)
    : m_type(type), m_sdp(std::move(sdp)), m_summary(std::move(summary)) {}

std::unique_ptr<JsepSessionDescription> JsepSessionDescription::Create(SdpType type, const std::string& sdp,
                                                                       SdpParseError* error) {
  if (type == SdpType::kRollback) {
    return std::unique_ptr<JsepSessionDescription>(new JsepSessionDescription(type, std::string(), SdpSummary()));
  }
  std::optional<SdpSummary> summary = SdpSummary::Parse(sdp, error);
  if (!summary) return nullptr;
  return std::unique_ptr<JsepSessionDescription>(
      new JsepSessionDescription(type, SdpSummary::NormalizeLineEnds(sdp), std::move(*summary)));
}

std::unique_ptr<SessionDescriptionInterface> JsepSessionDescription::Clone() const {
  return std::unique_ptr<SessionDescriptionInterface>(new JsepSessionDescription(m_type, m_sdp, m_summary));
}

bool JsepSessionDescription::ToString(std::string* out) const {
  if (out == nullptr) return false;
  *out = m_sdp;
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
