#include "tracks/remote_audio_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "api/make_ref_counted.h"

namespace webrtc_engine {

rtc::scoped_refptr<RemoteAudioSource> RemoteAudioSource::Create() {
  return rtc::make_ref_counted<RemoteAudioSource>();
}

void RemoteAudioSource::scaleSamples(const int16_t* in, size_t count, double volume, int16_t* out) {
  constexpr double kLow = std::numeric_limits<int16_t>::min();
  constexpr double kHigh = std::numeric_limits<int16_t>::max();
  for (size_t i = 0; i < count; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(std::round(in[i] * volume), kLow, kHigh));
  }
}

RemoteAudioSource::RemoteAudioSource() = default;
RemoteAudioSource::~RemoteAudioSource() = default;

webrtc::MediaSourceInterface::SourceState RemoteAudioSource::state() const {
  return m_state.load();
}

void RemoteAudioSource::SetVolume(double volume) {
  if (std::isnan(volume)) return;
  volume = std::clamp(volume, 0.0, kMaxVolume);
  m_volume.store(volume);
  std::lock_guard lock(m_observerMutex);
  // Observers may unregister from the callback; skip whoever left.
  const std::vector<AudioObserver*> snapshot = m_audioObservers;
  for (AudioObserver* observer : snapshot) {
    if (std::find(m_audioObservers.begin(), m_audioObservers.end(), observer) == m_audioObservers.end()) continue;
    observer->OnSetVolume(volume);
  }
}

void RemoteAudioSource::RegisterAudioObserver(AudioObserver* observer) {
  if (observer == nullptr) return;
  std::lock_guard lock(m_observerMutex);
  if (std::find(m_audioObservers.begin(), m_audioObservers.end(), observer) == m_audioObservers.end()) {
    m_audioObservers.push_back(observer);
  }
}

void RemoteAudioSource::UnregisterAudioObserver(AudioObserver* observer) {
  std::lock_guard lock(m_observerMutex);
  std::erase(m_audioObservers, observer);
}

void RemoteAudioSource::AddSink(webrtc::AudioTrackSinkInterface* sink) {
  m_sinks.add(sink);
}

void RemoteAudioSource::RemoveSink(webrtc::AudioTrackSinkInterface* sink) {
  m_sinks.remove(sink);
}

bool RemoteAudioSource::pushPcm(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames,
                                std::optional<int64_t> absoluteCaptureTimestampMs) {
  if (!AudioSinkList::isValidPcm16(samples, sampleRateHz, channels, frames)) return false;
  const double volume = m_volume.load();
  if (volume == 1.0) return m_sinks.deliverPcm16(samples, sampleRateHz, channels, frames, absoluteCaptureTimestampMs);
  std::lock_guard lock(m_pushMutex);
  m_scaled.resize(channels * frames);
  scaleSamples(samples, m_scaled.size(), volume, m_scaled.data());
  return m_sinks.deliverPcm16(m_scaled.data(), sampleRateHz, channels, frames, absoluteCaptureTimestampMs);
}

void RemoteAudioSource::setState(SourceState state) {
  if (m_state.exchange(state) != state) FireOnChanged();
}

}  // namespace webrtc_engine
