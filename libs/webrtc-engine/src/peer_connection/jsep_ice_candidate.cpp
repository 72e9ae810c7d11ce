#include "peer_connection/jsep_ice_candidate.h"

#include <utility>

#include "peer_connection/candidate_attribute.h"

namespace webrtc {

JsepIceCandidate::JsepIceCandidate(std::string sdp_mid, int sdp_mline_index, const cricket::Candidate& candidate)
    : m_mid(std::move(sdp_mid)), m_mlineIndex(sdp_mline_index), m_candidate(candidate) {
  if (m_candidate.transport_name().empty()) m_candidate.set_transport_name(m_mid);
}

std::unique_ptr<JsepIceCandidate> JsepIceCandidate::Parse(const std::string& sdp_mid, int sdp_mline_index,
                                                          const std::string& sdp, SdpParseError* error) {
  cricket::Candidate candidate;
  std::string reason;
  if (!CandidateAttribute::Parse(sdp, &candidate, &reason)) {
    if (error != nullptr) {
      error->line = sdp;
      error->description = reason;
    }
    return nullptr;
  }
  if (sdp_mid.empty() && sdp_mline_index < 0) {
    if (error != nullptr) {
      error->line = sdp;
      error->description = "Neither a mid nor an m-line index names the candidate's media section";
    }
    return nullptr;
  }
  return std::make_unique<JsepIceCandidate>(sdp_mid, sdp_mline_index, candidate);
}

bool JsepIceCandidate::ToString(std::string* out) const {
  if (out == nullptr) return false;
  *out = CandidateAttribute::Format(m_candidate);
  return true;
}

IceCandidateInterface* CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index, const std::string& sdp,
                                          SdpParseError* error) {
  return JsepIceCandidate::Parse(sdp_mid, sdp_mline_index, sdp, error).release();
}

std::unique_ptr<IceCandidateInterface> CreateIceCandidate(const std::string& sdp_mid, int sdp_mline_index,
                                                          const cricket::Candidate& candidate) {
  return std::make_unique<JsepIceCandidate>(sdp_mid, sdp_mline_index, candidate);
}

}  // namespace webrtc
