#pragma once

// Codec and parameter names in SDP compare without regard to case.

#include <algorithm>
#include <cctype>

#include "absl/strings/string_view.h"

namespace webrtc_engine {

inline bool equalsIgnoringCase(absl::string_view a, absl::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace webrtc_engine
