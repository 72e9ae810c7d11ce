#include "tracks/remote_audio_source.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "api/make_ref_counted.h"

namespace webrtc_engine {

namespace {

constexpr int kPrimeMs = 40;
constexpr int kMaxQueuedMs = 500;

int nextSsrc() {
  static std::atomic<int> next{1};
  return next.fetch_add(1);
}

}  // namespace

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

RemoteAudioSource::RemoteAudioSource() : m_ssrc(nextSsrc()) {}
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
  std::lock_guard lock(m_pushMutex);
  const int16_t* delivered = samples;
  if (volume != 1.0) {
    m_scaled.resize(channels * frames);
    scaleSamples(samples, m_scaled.size(), volume, m_scaled.data());
    delivered = m_scaled.data();
  }
  if (m_buffering.load()) {
    std::lock_guard playoutLock(m_playoutMutex);
    if (sampleRateHz != m_playoutRate || channels != m_playoutChannels) {
      m_playout.clear();
      m_primed = false;
      m_playoutRate = sampleRateHz;
      m_playoutChannels = channels;
    }
    m_playout.insert(m_playout.end(), delivered, delivered + channels * frames);
    // A stalled playout must not make the queue (and the delay) grow.
    const size_t limit = static_cast<size_t>(m_playoutRate) * kMaxQueuedMs / 1000 * m_playoutChannels;
    if (m_playout.size() > limit) {
      m_playout.erase(m_playout.begin(), m_playout.begin() + static_cast<std::ptrdiff_t>(m_playout.size() - limit));
    }
  }
  return m_sinks.deliverPcm16(delivered, sampleRateHz, channels, frames, absoluteCaptureTimestampMs);
}

void RemoteAudioSource::setPlayoutBuffering(bool enabled) {
  m_buffering.store(enabled);
  if (enabled) return;
  std::lock_guard lock(m_playoutMutex);
  m_playout.clear();
  m_primed = false;
}

int RemoteAudioSource::queuedPlayoutMs() const {
  std::lock_guard lock(m_playoutMutex);
  return static_cast<int>(m_playout.size() / m_playoutChannels * 1000 / static_cast<size_t>(m_playoutRate));
}

int RemoteAudioSource::PreferredSampleRate() const {
  std::lock_guard lock(m_playoutMutex);
  return m_playoutRate;
}

webrtc::AudioMixer::Source::AudioFrameInfo RemoteAudioSource::GetAudioFrameWithInfo(int sample_rate_hz,
                                                                                    webrtc::AudioFrame* audio_frame) {
  if (audio_frame == nullptr || sample_rate_hz < 8000 || sample_rate_hz > 192000 || sample_rate_hz % 100 != 0) {
    return AudioFrameInfo::kError;
  }
  std::lock_guard lock(m_playoutMutex);
  const size_t channels = m_playoutChannels;
  const size_t outFrames = static_cast<size_t>(sample_rate_hz / 100);
  audio_frame->UpdateFrame(0, nullptr, outFrames, sample_rate_hz, webrtc::AudioFrame::kNormalSpeech,
                           webrtc::AudioFrame::kVadUnknown, channels);
  const size_t chunk = static_cast<size_t>(m_playoutRate / 100) * channels;
  const size_t primeSamples = chunk * kPrimeMs / 10;
  if (m_state.load() == kEnded || (!m_primed && m_playout.size() < primeSamples)) return AudioFrameInfo::kMuted;
  if (m_playout.size() < chunk) {
    // Ran dry: wait for a new cushion.
    m_primed = false;
    return AudioFrameInfo::kMuted;
  }
  m_primed = true;
  m_chunk.assign(m_playout.begin(), m_playout.begin() + static_cast<std::ptrdiff_t>(chunk));
  m_playout.erase(m_playout.begin(), m_playout.begin() + static_cast<std::ptrdiff_t>(chunk));
  if (sample_rate_hz == m_playoutRate) {
    audio_frame->UpdateFrame(0, m_chunk.data(), outFrames, sample_rate_hz, webrtc::AudioFrame::kNormalSpeech,
                             webrtc::AudioFrame::kVadUnknown, channels);
    return AudioFrameInfo::kNormal;
  }
  if (m_resampler.InitializeIfNeeded(m_playoutRate, sample_rate_hz, channels) != 0) return AudioFrameInfo::kError;
  m_converted.assign(outFrames * channels, 0);
  const int produced = m_resampler.Resample(m_chunk.data(), m_chunk.size(), m_converted.data(), m_converted.size());
  if (produced < 0) return AudioFrameInfo::kError;
  audio_frame->UpdateFrame(0, m_converted.data(), outFrames, sample_rate_hz, webrtc::AudioFrame::kNormalSpeech,
                           webrtc::AudioFrame::kVadUnknown, channels);
  return AudioFrameInfo::kNormal;
}

void RemoteAudioSource::setState(SourceState state) {
  if (m_state.exchange(state) != state) FireOnChanged();
}

}  // namespace webrtc_engine
