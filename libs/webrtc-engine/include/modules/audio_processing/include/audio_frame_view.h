#pragma once

// A non-owning view of planar audio: `num_channels` pointers to
// `samples_per_channel` values each. Cheap to copy.

#include <cstddef>

#include "api/array_view.h"

namespace webrtc {
inline namespace audio_layer {

template <class T>
class AudioFrameView {
public:
  AudioFrameView(T* const* audio_samples, int num_channels, int samples_per_channel)
      : m_samples(audio_samples), m_numChannels(num_channels), m_samplesPerChannel(samples_per_channel) {}
  template <class U>
  AudioFrameView(AudioFrameView<U> other)  // NOLINT: like the original
      : m_samples(other.data()),
        m_numChannels(other.num_channels()),
        m_samplesPerChannel(other.samples_per_channel()) {}

  int num_channels() const { return m_numChannels; }
  int samples_per_channel() const { return m_samplesPerChannel; }
  rtc::ArrayView<T> channel(int idx) const {
    return rtc::ArrayView<T>(m_samples[idx], static_cast<size_t>(m_samplesPerChannel));
  }
  T* const* data() const { return m_samples; }

private:
  T* const* m_samples;
  int m_numChannels;
  int m_samplesPerChannel;
};

}  // namespace audio_layer
}  // namespace webrtc
