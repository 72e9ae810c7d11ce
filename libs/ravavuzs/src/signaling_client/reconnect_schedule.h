#pragma once

// The two rules of the signaling client's reconnection series, kept apart
// from the client so that their boundaries can be checked without a clock.

#include <algorithm>
#include <chrono>

namespace vadiz::signaling {

// Whether an attempt planned `delay` from `now` would start past the window
// that opened at the series' first session-down. Starting exactly at the end
// of the window is still allowed.
inline bool isPastReconnectWindow(std::chrono::steady_clock::time_point firstSessionDown,
                                  std::chrono::steady_clock::time_point now, std::chrono::milliseconds delay,
                                  std::chrono::milliseconds window) {
  return firstSessionDown + window < now + delay;
}

// The delay after `delay`: doubled, never above `maxDelay` (and never
// overflowing on the way there).
inline std::chrono::milliseconds nextReconnectDelay(std::chrono::milliseconds delay,
                                                    std::chrono::milliseconds maxDelay) {
  return delay > maxDelay / 2 ? maxDelay : std::min(delay * 2, maxDelay);
}

}  // namespace vadiz::signaling
