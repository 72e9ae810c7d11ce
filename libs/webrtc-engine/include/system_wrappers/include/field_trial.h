#pragma once

// The process-wide field-trial text, as code that has no FieldTrialsView at
// hand reads it. Set by InitFieldTrialsFromString (the text must outlive its
// use) or by a living webrtc::FieldTrials.

#include <string>

#include "absl/strings/string_view.h"

namespace webrtc::field_trial {

// The value configured for `name`, "" when none.
std::string FindFullName(absl::string_view name);
bool IsEnabled(absl::string_view name);
bool IsDisabled(absl::string_view name);

void InitFieldTrialsFromString(const char* text);
const char* GetFieldTrialString();

}  // namespace webrtc::field_trial
