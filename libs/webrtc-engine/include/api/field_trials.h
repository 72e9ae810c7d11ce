#pragma once

// Field trials from the "Name/Value/Name/Value/" text. While an object lives
// it is also the process-wide set that field_trial::FindFullName reads (the
// previous set comes back when it is destroyed). A malformed text keeps the
// well-formed pairs before the fault; IsValid() says whether all of it was.

#include <map>
#include <string>

#include "api/field_trials_view.h"

namespace webrtc {

class FieldTrials : public FieldTrialsView {
public:
  explicit FieldTrials(const std::string& text);
  ~FieldTrials() override;
  FieldTrials(const FieldTrials&) = delete;
  FieldTrials& operator=(const FieldTrials&) = delete;

  std::string Lookup(absl::string_view key) const override;
  bool IsValid() const { return m_valid; }

  // The pairs of a "Name/Value/..." text; false when the text is malformed
  // (odd count, missing final "/", empty name, a name given twice with
  // different values). The pairs before the fault are kept.
  static bool Parse(absl::string_view text, std::map<std::string, std::string, std::less<>>& out);

private:
  std::map<std::string, std::string, std::less<>> m_trials;
  std::string m_text;
  std::string m_previousGlobal;
  bool m_valid = true;
};

}  // namespace webrtc
