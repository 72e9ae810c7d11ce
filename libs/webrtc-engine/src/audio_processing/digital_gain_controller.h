#pragma once

// Our stand-in for the second-generation gain controller, which the system
// library lacks: a fixed digital gain, an adaptive gain that brings speech
// to (-12 - headroom) dBFS within its limits (never raising the noise floor
// above the set level, changing at most the set dB per second), and a
// limiter that keeps peaks below full scale. Gains ramp across each chunk.
// Owned by the audio processing module; capture thread only.

#include <cstddef>

#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc_engine {

class DigitalGainController {
public:
  using Settings = webrtc::AudioProcessing::Config::GainController2;

  void configure(const Settings& settings);
  void reset();
  // Planes in the 16-bit range; `voice` says whether the chunk holds speech.
  void process(float* const* channels, size_t numChannels, size_t numFrames, bool voice);
  float adaptiveGainDb() const { return m_adaptiveGainDb; }

private:
  Settings m_settings;
  float m_adaptiveGainDb = 0.0f;
  float m_speechLevelDbfs = -30.0f;
  float m_noiseLevelDbfs = -90.0f;
  bool m_haveSpeechLevel = false;
  float m_lastGain = 1.0f;
};

}  // namespace webrtc_engine
