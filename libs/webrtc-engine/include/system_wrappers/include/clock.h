#pragma once

// The media stack's time source. GetRealTimeClock() is the process-wide
// monotonic clock (never deleted, any thread); tests put a clock of their
// own in its place to drive time by hand.

#include <cstdint>

#include "api/units/timestamp.h"

namespace webrtc {

class Clock {
public:
  virtual ~Clock() = default;

  virtual Timestamp CurrentTime() = 0;
  int64_t TimeInMilliseconds() { return CurrentTime().ms(); }
  int64_t TimeInMicroseconds() { return CurrentTime().us(); }

  static Clock* GetRealTimeClock();
};

}  // namespace webrtc
