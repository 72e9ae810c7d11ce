#pragma once

// Our mixer: each Mix asks every source for 10 ms at the output rate, keeps
// the `max_sources_to_mix` loudest that gave audio, sums them and, with the
// limiter on, scales peaks down smoothly instead of clipping. Reference
// counted; Mix on the playout thread, sources added and removed from any
// thread (a mutex guards the list; RemoveSource waits out a running Mix).

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "api/audio/audio_mixer.h"
#include "api/scoped_refptr.h"
#include "modules/audio_mixer/output_rate_calculator.h"

namespace webrtc {
inline namespace audio_layer {

class AudioMixerImpl : public AudioMixer {
public:
  static constexpr int kDefaultNumberOfMixedAudioSources = 3;
  // 10 ms chunks.
  static constexpr int kFrameDurationInMs = 10;

  static rtc::scoped_refptr<AudioMixerImpl> Create(int max_sources_to_mix = kDefaultNumberOfMixedAudioSources);
  // A null calculator stands for DefaultOutputRateCalculator; max_sources
  // below 1 for 1.
  static rtc::scoped_refptr<AudioMixerImpl> Create(std::unique_ptr<OutputRateCalculator> output_rate_calculator,
                                                   bool use_limiter,
                                                   int max_sources_to_mix = kDefaultNumberOfMixedAudioSources);

  bool AddSource(Source* audio_source) override;
  void RemoveSource(Source* audio_source) override;
  void Mix(size_t number_of_channels, AudioFrame* audio_frame_for_mixing) override;

  // Rate of the last mix (0 before the first).
  int output_frequency() const;
  size_t source_count() const;

protected:
  AudioMixerImpl(std::unique_ptr<OutputRateCalculator> output_rate_calculator, bool use_limiter,
                 int max_sources_to_mix);
  ~AudioMixerImpl() override;

private:
  struct SourceEntry;

  const std::unique_ptr<OutputRateCalculator> m_rateCalculator;
  const bool m_useLimiter;
  const int m_maxSources;
  mutable std::mutex m_mutex;
  std::vector<std::unique_ptr<SourceEntry>> m_sources;
  int m_outputRate = 0;
  // Limiter gain at the end of the last frame, for a smooth ramp.
  float m_limiterGain = 1.0f;
  std::vector<int32_t> m_sum;
};

}  // namespace audio_layer
}  // namespace webrtc
