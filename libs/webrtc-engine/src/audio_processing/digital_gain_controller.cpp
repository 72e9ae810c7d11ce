#include "audio_processing/digital_gain_controller.h"

#include <algorithm>
#include <cmath>

namespace webrtc_engine {

namespace {

constexpr float kFullScale = 32768.0f;
// Peaks are held just under full scale.
constexpr float kLimiterCeiling = 32000.0f;
constexpr float kTargetBelowHeadroomDb = 12.0f;
constexpr float kChunkSeconds = 0.01f;

float dbToLinear(float db) {
  return std::pow(10.0f, db / 20.0f);
}

}  // namespace

void DigitalGainController::configure(const Settings& settings) {
  const bool adaptiveSwitched =
      settings.adaptive_digital.enabled != m_settings.adaptive_digital.enabled ||
      settings.adaptive_digital.initial_gain_db != m_settings.adaptive_digital.initial_gain_db;
  m_settings = settings;
  if (adaptiveSwitched) reset();
}

void DigitalGainController::reset() {
  m_adaptiveGainDb = m_settings.adaptive_digital.enabled ? m_settings.adaptive_digital.initial_gain_db : 0.0f;
  m_speechLevelDbfs = -30.0f;
  m_noiseLevelDbfs = -90.0f;
  m_haveSpeechLevel = false;
  m_lastGain = 1.0f;
}

void DigitalGainController::process(float* const* channels, size_t numChannels, size_t numFrames, bool voice) {
  if (numChannels == 0 || numFrames == 0) return;
  double energy = 0.0;
  float peak = 0.0f;
  for (size_t c = 0; c < numChannels; ++c) {
    for (size_t i = 0; i < numFrames; ++i) {
      energy += static_cast<double>(channels[c][i]) * channels[c][i];
      peak = std::max(peak, std::abs(channels[c][i]));
    }
  }
  const double rms = std::sqrt(energy / static_cast<double>(numChannels * numFrames));
  const float levelDbfs = static_cast<float>(20.0 * std::log10(rms / kFullScale + 1e-9));

  const auto& adaptive = m_settings.adaptive_digital;
  if (adaptive.enabled) {
    if (voice) {
      // Fast towards louder speech, slow towards quieter.
      const float rate = levelDbfs > m_speechLevelDbfs || !m_haveSpeechLevel ? 0.3f : 0.05f;
      m_speechLevelDbfs += rate * (levelDbfs - m_speechLevelDbfs);
      m_haveSpeechLevel = true;
    } else {
      // The noise floor follows quiet chunks quickly and loud ones slowly.
      const float rate = levelDbfs < m_noiseLevelDbfs ? 0.2f : 0.01f;
      m_noiseLevelDbfs += rate * (levelDbfs - m_noiseLevelDbfs);
    }
    if (m_haveSpeechLevel) {
      const float target = -kTargetBelowHeadroomDb - adaptive.headroom_db;
      float wanted = std::clamp(target - m_speechLevelDbfs, 0.0f, adaptive.max_gain_db);
      wanted = std::min(wanted, std::max(0.0f, adaptive.max_output_noise_level_dbfs - m_noiseLevelDbfs));
      const float step = adaptive.max_gain_change_db_per_second * kChunkSeconds;
      m_adaptiveGainDb += std::clamp(wanted - m_adaptiveGainDb, -step, step);
    }
  }

  float gain = dbToLinear(m_settings.fixed_digital.gain_db + (adaptive.enabled ? m_adaptiveGainDb : 0.0f));
  if (peak * gain > kLimiterCeiling) gain = kLimiterCeiling / peak;
  const float start = m_lastGain;
  for (size_t i = 0; i < numFrames; ++i) {
    const float g = start + (gain - start) * static_cast<float>(i + 1) / static_cast<float>(numFrames);
    for (size_t c = 0; c < numChannels; ++c) {
      channels[c][i] = std::clamp(channels[c][i] * g, -kLimiterCeiling, kLimiterCeiling);
    }
  }
  m_lastGain = gain;
}

}  // namespace webrtc_engine
