#pragma once

// Read-only access to field trials: "WebRTC-Name" → its configured text, ""
// when not configured. Read concurrently from every media thread.

#include <string>

#include "absl/strings/string_view.h"

namespace webrtc {

class FieldTrialsView {
public:
  virtual ~FieldTrialsView() = default;

  virtual std::string Lookup(absl::string_view key) const = 0;

  bool IsEnabled(absl::string_view key) const { return Lookup(key).starts_with("Enabled"); }
  bool IsDisabled(absl::string_view key) const { return Lookup(key).starts_with("Disabled"); }
};

}  // namespace webrtc
