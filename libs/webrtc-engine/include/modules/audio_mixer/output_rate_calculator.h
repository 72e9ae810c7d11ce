#pragma once

// Picks the mixer's output rate from the rates its sources prefer. Owned by
// the mixer; called on the mixing thread.

#include "api/array_view.h"

namespace webrtc {
inline namespace audio_layer {

class OutputRateCalculator {
public:
  virtual int CalculateOutputRateFromRange(rtc::ArrayView<const int> preferred_sample_rates) = 0;
  virtual ~OutputRateCalculator() = default;
};

}  // namespace audio_layer
}  // namespace webrtc
