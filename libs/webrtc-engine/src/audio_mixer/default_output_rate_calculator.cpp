#include "modules/audio_mixer/default_output_rate_calculator.h"

#include <algorithm>

namespace webrtc {
inline namespace audio_layer {

int DefaultOutputRateCalculator::CalculateOutputRateFromRange(rtc::ArrayView<const int> preferred_sample_rates) {
  if (preferred_sample_rates.empty()) return kDefaultFrequency;
  const int highest = *std::max_element(preferred_sample_rates.begin(), preferred_sample_rates.end());
  for (int native : {8000, 16000, 32000, 48000}) {
    if (native >= highest) return native;
  }
  return kDefaultFrequency;
}

}  // namespace audio_layer
}  // namespace webrtc
