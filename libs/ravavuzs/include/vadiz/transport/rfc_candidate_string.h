#pragma once

// The SDP text of an ICE candidate, as the direct topology sends removed
// candidates to the peer: "candidate:<foundation> <component> <protocol>
// <priority> <address> <port> typ <type> ... generation <n>", without "a="
// and without the user fragment. Pure function; any thread.

#include <optional>
#include <string>

#include "p2p/base/candidate.h"

namespace vadiz::transport {

// Empty when the candidate's type is not one SDP has a name for.
std::optional<std::string> toRfcCandidateString(const cricket::Candidate& candidate);

}  // namespace vadiz::transport
