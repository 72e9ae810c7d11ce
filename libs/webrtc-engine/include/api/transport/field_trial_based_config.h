#pragma once

// Field trials read from the process-wide text (field_trial.h), for code
// that has no FieldTrialsView handed to it. Stateless; any thread.

#include <string>

#include "absl/strings/string_view.h"
#include "api/field_trials_view.h"

namespace webrtc {

class FieldTrialBasedConfig : public FieldTrialsView {
public:
  std::string Lookup(absl::string_view key) const override;
};

}  // namespace webrtc
