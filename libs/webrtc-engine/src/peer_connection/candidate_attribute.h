#pragma once

// Reads and writes the SDP candidate attribute ("candidate:<foundation>
// <component> <protocol> <priority> <address> <port> typ <type> ...",
// RFC 8839) to and from cricket::Candidate. Stateless; any thread.

#include <string>
#include <string_view>

#include "p2p/base/candidate.h"

namespace webrtc {

class CandidateAttribute {
public:
  // Accepts the attribute with or without a leading "a="; false with the
  // reason in `error` for anything else.
  static bool Parse(std::string_view text, cricket::Candidate* candidate, std::string* error);

  // Without "a=". `upper_case_protocol` writes "UDP"/"TCP", which every ICE
  // agent reads; the default is the lower case the far end usually sends.
  static std::string Format(const cricket::Candidate& candidate, bool upper_case_protocol = false);
};

}  // namespace webrtc
