#include "api/field_trials.h"

#include <mutex>
#include <utility>

#include "rtc_base/logging.h"
#include "system_wrappers/include/field_trial.h"

namespace webrtc {

namespace {

// The process-wide text: either one installed by InitFieldTrialsFromString
// (not owned) or the text of the FieldTrials object that lives now.
struct Global {
  std::mutex mutex;
  std::string text;
  std::map<std::string, std::string, std::less<>> trials;
};

Global& global() {
  static Global instance;
  return instance;
}

void install(std::string text) {
  std::map<std::string, std::string, std::less<>> trials;
  FieldTrials::Parse(text, trials);
  auto& g = global();
  std::lock_guard lock(g.mutex);
  g.text = std::move(text);
  g.trials = std::move(trials);
}

}  // namespace

bool FieldTrials::Parse(absl::string_view text, std::map<std::string, std::string, std::less<>>& out) {
  size_t position = 0;
  while (position < text.size()) {
    const size_t nameEnd = text.find('/', position);
    if (nameEnd == absl::string_view::npos) return false;
    const size_t valueEnd = text.find('/', nameEnd + 1);
    if (valueEnd == absl::string_view::npos) return false;
    const absl::string_view name = text.substr(position, nameEnd - position);
    const absl::string_view value = text.substr(nameEnd + 1, valueEnd - nameEnd - 1);
    if (name.empty()) return false;
    const auto [it, inserted] = out.emplace(std::string(name), std::string(value));
    if (!inserted && it->second != value) return false;
    position = valueEnd + 1;
  }
  return true;
}

FieldTrials::FieldTrials(const std::string& text) : m_text(text) {
  m_valid = Parse(text, m_trials);
  RTC_LOG_IF(LS_ERROR, !m_valid) << "Malformed field trial text '" << text << "'; keeping the pairs before the fault";
  {
    auto& g = global();
    std::lock_guard lock(g.mutex);
    m_previousGlobal = g.text;
  }
  install(text);
}

FieldTrials::~FieldTrials() {
  install(m_previousGlobal);
}

std::string FieldTrials::Lookup(absl::string_view key) const {
  const auto it = m_trials.find(key);
  return it == m_trials.end() ? std::string() : it->second;
}

namespace field_trial {

std::string FindFullName(absl::string_view name) {
  auto& g = global();
  std::lock_guard lock(g.mutex);
  const auto it = g.trials.find(name);
  return it == g.trials.end() ? std::string() : it->second;
}

bool IsEnabled(absl::string_view name) { return FindFullName(name).starts_with("Enabled"); }

bool IsDisabled(absl::string_view name) { return FindFullName(name).starts_with("Disabled"); }

void InitFieldTrialsFromString(const char* text) { install(text ? std::string(text) : std::string()); }

const char* GetFieldTrialString() {
  auto& g = global();
  std::lock_guard lock(g.mutex);
  // Stable until the next install; the media stack reads it once at start.
  return g.text.c_str();
}

}  // namespace field_trial

}  // namespace webrtc
