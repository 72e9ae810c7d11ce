#pragma once

// Decode times of remote screen-share frames, per sharing participant, kept in
// each aggregated statistics record so that a report can tell how smoothly
// each screen share played. Plain values owned by the record; used on the
// thread that handles the aggregated statistics.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace vadiz {

struct ScreencastFrameTimesEntry {
  // Steady-clock times of decoded frames in nanoseconds, oldest first.
  std::deque<std::int64_t> times;
  // How many of the times at the front came from the previous record.
  std::size_t carriedOver = 0;

  friend bool operator==(const ScreencastFrameTimesEntry&, const ScreencastFrameTimesEntry&) = default;
};

// By the participant's key hash (the value of its screen-share metric events).
using ScreencastFrameTimes = std::unordered_map<std::uint64_t, ScreencastFrameTimesEntry>;

// A participant's history is carried into the next record up to this many
// frames.
inline constexpr std::size_t kMaxCarriedOverFrameTimes = 30;

}  // namespace vadiz
