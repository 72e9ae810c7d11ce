#pragma once

// The search for ordered runs of call metric events (a call start followed by
// the call's initialisation, a screen share start followed by its first frame,
// ...) and the duration of what it finds. Pure functions over events grouped
// by their value; callable from any thread on data that thread owns.

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "vadiz/metrics/metric_event.h"

namespace vadiz::metrics {

// Events by their value (0 for call-wide events, a participant hash for
// per-participant ones), each group in report order.
using EventGroups = std::map<std::uint64_t, std::vector<Event>>;

// One match of a pattern: the matched events, one per pattern element, all
// from one group.
using EventSequence = std::vector<Event>;

// Every match of `pattern` (two or more distinct codes), group by group, in
// the order the matches complete. Within a group the search walks the events
// once: an event with the awaited code is taken and the search awaits the next
// code (a complete match is output and the search starts over); an event
// with another code of the pattern starts the search over, taking the event
// as the first element when it carries the first code; other events are
// passed over. So 4 then 6 on 4, 4, 6 matches the second 4 with the 6.
std::vector<EventSequence> findEventSequences(const EventGroups& groups, std::span<const std::int32_t> pattern);

// True when findEventSequences would find at least one match.
bool hasEventSequence(const EventGroups& groups, std::span<const std::int32_t> pattern);

// Time from the first to the last event of a match in whole milliseconds,
// truncated toward zero (0.9999 ms gives 0), held within the int32 range.
// An empty match gives 0.
std::int32_t sequenceDurationMs(const EventSequence& sequence);

}  // namespace vadiz::metrics
