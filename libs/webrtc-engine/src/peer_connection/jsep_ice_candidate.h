#pragma once

// The engine's ICE candidate: a parsed cricket::Candidate with the mid and
// m-line index it belongs to. Created by CreateIceCandidate and by the peer
// connection for the candidates webrtcbin gathers. Immutable; any thread.

#include <memory>
#include <string>

#include "api/jsep.h"

namespace webrtc {

class JsepIceCandidate final : public IceCandidateInterface {
public:
  JsepIceCandidate(std::string sdp_mid, int sdp_mline_index, const cricket::Candidate& candidate);

  // Null with `error` filled when `sdp` is not a candidate attribute.
  static std::unique_ptr<JsepIceCandidate> Parse(const std::string& sdp_mid, int sdp_mline_index,
                                                 const std::string& sdp, SdpParseError* error);

  std::string sdp_mid() const override { return m_mid; }
  int sdp_mline_index() const override { return m_mlineIndex; }
  const cricket::Candidate& candidate() const override { return m_candidate; }
  bool ToString(std::string* out) const override;

private:
  std::string m_mid;
  int m_mlineIndex;
  cricket::Candidate m_candidate;
};

}  // namespace webrtc
