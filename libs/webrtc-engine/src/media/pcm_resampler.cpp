#include "media/pcm_resampler.h"

#include <cmath>

namespace webrtc_engine {

void PcmResampler::convert(const int16_t* samples, size_t frames, size_t channels, int fromHz, int toHz,
                           std::vector<int16_t>& out) {
  if (frames == 0 || channels == 0 || fromHz <= 0 || toHz <= 0) return;
  if (fromHz == toHz) {
    out.insert(out.end(), samples, samples + frames * channels);
    return;
  }
  if (fromHz != m_fromHz || toHz != m_toHz || channels != m_channels) {
    m_fromHz = fromHz;
    m_toHz = toHz;
    m_channels = channels;
    // Start as if the chunk were preceded by its own first frame.
    m_previous.assign(samples, samples + channels);
    m_position = 1.0;
  }
  const double step = static_cast<double>(fromHz) / toHz;
  // Input frame i of this chunk sits at i + 1; frame 0 is the previous one.
  auto sampleAt = [&](size_t index, size_t channel) -> double {
    return index == 0 ? m_previous[channel] : samples[(index - 1) * channels + channel];
  };
  const auto available = static_cast<double>(frames);
  while (m_position <= available) {
    const auto base = static_cast<size_t>(std::floor(m_position));
    const double fraction = m_position - static_cast<double>(base);
    for (size_t channel = 0; channel < channels; ++channel) {
      const double a = sampleAt(base, channel);
      const double b = base + 1 <= frames ? sampleAt(base + 1, channel) : a;
      out.push_back(static_cast<int16_t>(std::lround(a + (b - a) * fraction)));
    }
    m_position += step;
  }
  m_position -= available;
  m_previous.assign(samples + (frames - 1) * channels, samples + frames * channels);
}

}  // namespace webrtc_engine
