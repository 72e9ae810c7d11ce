#pragma once

// Converts interleaved 16-bit audio from the capture rate to the encoder's
// rate by linear interpolation, keeping its position across chunks so that
// consecutive chunks join without a click. Good enough for speech into Opus;
// not a studio resampler. One thread (the audio encoder's).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace webrtc_engine {

class PcmResampler {
public:
  // Appends the converted samples of `frames` frames to `out`. A change of
  // rate or channel count starts afresh.
  void convert(const int16_t* samples, size_t frames, size_t channels, int fromHz, int toHz,
               std::vector<int16_t>& out);

private:
  int m_fromHz = 0;
  int m_toHz = 0;
  size_t m_channels = 0;
  // The last input frame of the previous chunk and where the next output
  // frame falls, in input frames after it.
  std::vector<int16_t> m_previous;
  double m_position = 0;
};

}  // namespace webrtc_engine
