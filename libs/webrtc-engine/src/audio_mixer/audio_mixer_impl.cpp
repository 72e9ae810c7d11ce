#include "modules/audio_mixer/audio_mixer_impl.h"

#include <algorithm>
#include <cmath>

#include "api/make_ref_counted.h"
#include "modules/audio_mixer/default_output_rate_calculator.h"

namespace webrtc {
inline namespace audio_layer {

namespace {

constexpr size_t kMaxChannels = 8;
// Peaks the limiter lets through; a hair under full scale.
constexpr float kLimiterCeiling = 32000.0f;
// How fast the limiter lets go after a peak, in gain per 10 ms.
constexpr float kLimiterRelease = 0.02f;

bool usable(const AudioFrame& frame, int rate) {
  const size_t frames = static_cast<size_t>(rate / 100);
  return frame.sample_rate_hz_ == rate && frame.samples_per_channel_ == frames && frame.num_channels_ >= 1 &&
         frame.num_channels_ <= kMaxChannels &&
         frame.samples_per_channel_ * frame.num_channels_ <= AudioFrame::kMaxDataSizeSamples;
}

}  // namespace

struct AudioMixerImpl::SourceEntry {
  Source* source = nullptr;
  AudioFrame frame;
  double energy = 0.0;
};

rtc::scoped_refptr<AudioMixerImpl> AudioMixerImpl::Create(int max_sources_to_mix) {
  return Create(nullptr, true, max_sources_to_mix);
}

rtc::scoped_refptr<AudioMixerImpl> AudioMixerImpl::Create(std::unique_ptr<OutputRateCalculator> output_rate_calculator,
                                                          bool use_limiter, int max_sources_to_mix) {
  if (!output_rate_calculator) output_rate_calculator = std::make_unique<DefaultOutputRateCalculator>();
  return rtc::make_ref_counted<AudioMixerImpl>(std::move(output_rate_calculator), use_limiter,
                                               std::max(1, max_sources_to_mix));
}

AudioMixerImpl::AudioMixerImpl(std::unique_ptr<OutputRateCalculator> output_rate_calculator, bool use_limiter,
                               int max_sources_to_mix)
    : m_rateCalculator(std::move(output_rate_calculator)),
      m_useLimiter(use_limiter),
      m_maxSources(max_sources_to_mix) {}

AudioMixerImpl::~AudioMixerImpl() = default;

bool AudioMixerImpl::AddSource(Source* audio_source) {
  if (audio_source == nullptr) return false;
  std::lock_guard lock(m_mutex);
  for (const auto& entry : m_sources) {
    if (entry->source == audio_source) return false;
  }
  auto entry = std::make_unique<SourceEntry>();
  entry->source = audio_source;
  m_sources.push_back(std::move(entry));
  return true;
}

void AudioMixerImpl::RemoveSource(Source* audio_source) {
  std::lock_guard lock(m_mutex);
  std::erase_if(m_sources, [audio_source](const auto& entry) { return entry->source == audio_source; });
}

int AudioMixerImpl::output_frequency() const {
  std::lock_guard lock(m_mutex);
  return m_outputRate;
}

size_t AudioMixerImpl::source_count() const {
  std::lock_guard lock(m_mutex);
  return m_sources.size();
}

void AudioMixerImpl::Mix(size_t number_of_channels, AudioFrame* audio_frame_for_mixing) {
  if (audio_frame_for_mixing == nullptr) return;
  const size_t channels = std::clamp<size_t>(number_of_channels, 1, kMaxChannels);
  std::lock_guard lock(m_mutex);

  std::vector<int> preferred;
  preferred.reserve(m_sources.size());
  for (const auto& entry : m_sources) preferred.push_back(entry->source->PreferredSampleRate());
  int rate =
      m_rateCalculator->CalculateOutputRateFromRange(rtc::ArrayView<const int>(preferred.data(), preferred.size()));
  // A calculator answer we cannot mix at falls back to the default.
  if (rate < 8000 || rate > 48000 || rate % 100 != 0) rate = DefaultOutputRateCalculator::kDefaultFrequency;
  m_outputRate = rate;
  const size_t frames = static_cast<size_t>(rate / 100);

  // Ask everyone, then keep the loudest that gave audio.
  std::vector<SourceEntry*> audible;
  for (auto& entry : m_sources) {
    entry->frame.Reset();
    const auto info = entry->source->GetAudioFrameWithInfo(rate, &entry->frame);
    if (info != Source::AudioFrameInfo::kNormal || entry->frame.muted() || !usable(entry->frame, rate)) continue;
    const int16_t* data = entry->frame.data();
    double energy = 0.0;
    for (size_t i = 0; i < frames * entry->frame.num_channels_; ++i) energy += static_cast<double>(data[i]) * data[i];
    entry->energy = energy;
    audible.push_back(entry.get());
  }
  std::stable_sort(audible.begin(), audible.end(),
                   [](const SourceEntry* a, const SourceEntry* b) { return a->energy > b->energy; });
  if (audible.size() > static_cast<size_t>(m_maxSources)) audible.resize(static_cast<size_t>(m_maxSources));

  audio_frame_for_mixing->ResetWithoutMuting();
  audio_frame_for_mixing->samples_per_channel_ = frames;
  audio_frame_for_mixing->sample_rate_hz_ = rate;
  audio_frame_for_mixing->num_channels_ = channels;
  audio_frame_for_mixing->speech_type_ = AudioFrame::kNormalSpeech;
  if (audible.empty()) {
    audio_frame_for_mixing->Mute();
    m_limiterGain = 1.0f;
    return;
  }

  m_sum.assign(frames * channels, 0);
  for (const SourceEntry* entry : audible) {
    const int16_t* data = entry->frame.data();
    const size_t inChannels = entry->frame.num_channels_;
    for (size_t i = 0; i < frames; ++i) {
      for (size_t c = 0; c < channels; ++c) {
        int32_t value = 0;
        if (channels == 1 && inChannels > 1) {
          // Down to mono: the average of the source's channels.
          for (size_t k = 0; k < inChannels; ++k) value += data[i * inChannels + k];
          value /= static_cast<int32_t>(inChannels);
        } else {
          value = data[i * inChannels + c % inChannels];
        }
        m_sum[i * channels + c] += value;
      }
    }
  }

  int16_t* out = audio_frame_for_mixing->mutable_data();
  float gain = 1.0f;
  float startGain = 1.0f;
  if (m_useLimiter) {
    int32_t peak = 0;
    for (int32_t value : m_sum) peak = std::max(peak, std::abs(value));
    const float wanted = static_cast<float>(peak) > kLimiterCeiling ? kLimiterCeiling / static_cast<float>(peak) : 1.0f;
    // Down at once (no sample may clip), back up slowly.
    gain = wanted < m_limiterGain ? wanted : std::min(wanted, m_limiterGain + kLimiterRelease);
    startGain = wanted < m_limiterGain ? wanted : m_limiterGain;
    m_limiterGain = gain;
  }
  for (size_t i = 0; i < frames; ++i) {
    const float g = startGain + (gain - startGain) * static_cast<float>(i + 1) / static_cast<float>(frames);
    for (size_t c = 0; c < channels; ++c) {
      const float scaled = static_cast<float>(m_sum[i * channels + c]) * g;
      out[i * channels + c] = static_cast<int16_t>(std::clamp(std::lrint(scaled), -32768L, 32767L));
    }
  }
}

}  // namespace audio_layer
}  // namespace webrtc
