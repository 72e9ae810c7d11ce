#include "system_wrappers/include/clock.h"

#include <chrono>

namespace webrtc {

namespace {

// The monotonic system clock; stateless, so one instance serves every thread.
class RealTimeClock final : public Clock {
public:
  Timestamp CurrentTime() override {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return Timestamp::Micros(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }
};

}  // namespace

Clock* Clock::GetRealTimeClock() {
  static RealTimeClock* const clock = new RealTimeClock();  // never destroyed: used until exit
  return clock;
}

}  // namespace webrtc
