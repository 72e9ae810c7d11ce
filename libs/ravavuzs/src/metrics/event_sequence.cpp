#include "vadiz/metrics/event_sequence.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace vadiz::metrics {

namespace {

bool inPattern(std::span<const std::int32_t> pattern, std::int32_t code) {
  return std::find(pattern.begin(), pattern.end(), code) != pattern.end();
}

// Walks one group; `onMatch` gets each complete match as it completes.
template <typename OnMatch>
void searchGroup(const std::vector<Event>& events, std::span<const std::int32_t> pattern, OnMatch&& onMatch) {
  EventSequence match;
  match.reserve(pattern.size());
  for (const Event& evt : events) {
    if (evt.code == pattern[match.size()]) {
      match.push_back(evt);
      if (match.size() == pattern.size()) {
        if (!onMatch(std::move(match))) return;
        match.clear();
        match.reserve(pattern.size());
      }
    } else if (inPattern(pattern, evt.code)) {
      match.clear();
      if (evt.code == pattern.front()) match.push_back(evt);
    }
  }
}

}  // namespace

std::vector<EventSequence> findEventSequences(const EventGroups& groups, std::span<const std::int32_t> pattern) {
  std::vector<EventSequence> matches;
  if (pattern.empty()) return matches;
  for (const auto& [value, events] : groups) {
    searchGroup(events, pattern, [&matches](EventSequence&& match) {
      matches.push_back(std::move(match));
      return true;
    });
  }
  return matches;
}

bool hasEventSequence(const EventGroups& groups, std::span<const std::int32_t> pattern) {
  if (pattern.empty()) return false;
  bool found = false;
  for (const auto& [value, events] : groups) {
    searchGroup(events, pattern, [&found](EventSequence&&) {
      found = true;
      return false;
    });
    if (found) return true;
  }
  return false;
}

std::int32_t sequenceDurationMs(const EventSequence& sequence) {
  if (sequence.empty()) return 0;
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(sequence.back().time - sequence.front().time);
  const auto ms = elapsed.count();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp<decltype(elapsed)::rep>(ms, kMin, kMax));
}

}  // namespace vadiz::metrics
