#pragma once

// The lowest of 8, 16, 32 and 48 kHz that covers every source's preferred
// rate; 48 kHz when there are no sources. Stateless.

#include "api/array_view.h"
#include "modules/audio_mixer/output_rate_calculator.h"

namespace webrtc {
inline namespace audio_layer {

class DefaultOutputRateCalculator : public OutputRateCalculator {
public:
  static constexpr int kDefaultFrequency = 48000;

  int CalculateOutputRateFromRange(rtc::ArrayView<const int> preferred_sample_rates) override;
};

}  // namespace audio_layer
}  // namespace webrtc
