#pragma once

// Our bridge to the system's webrtc-audio-processing 0.3: the only code
// that sees its headers (its classes share names with ours, so neither side
// includes the other's). Processes mono 10 ms chunks of floats in -1..1 at
// 8, 16, 32 or 48 kHz through its high-pass filter, echo canceller (or the
// mobile one), noise suppressor, gain control and voice detector. Owned by
// our audio processing module; capture and render calls come from two
// threads, the module serialises them with its own lock.

#include <memory>

namespace webrtc_engine {

class SystemApmBackend {
public:
  enum class AgcMode { kAdaptiveAnalog, kAdaptiveDigital, kFixedDigital };

  struct Settings {
    bool highPassFilter = false;
    bool echoCanceller = false;
    bool mobileEchoCanceller = false;
    bool noiseSuppression = false;
    int noiseSuppressionLevel = 1;  // 0 low .. 3 very high
    bool transientSuppression = false;
    bool gainControl = false;
    AgcMode agcMode = AgcMode::kAdaptiveAnalog;
    int targetLevelDbfs = 3;
    int compressionGainDb = 9;
    bool limiter = true;
    // The analog controller that follows the level over time.
    bool analogController = false;
    int startupMinVolume = 0;
    bool voiceDetection = true;

    bool operator==(const Settings&) const = default;
  };

  SystemApmBackend();
  ~SystemApmBackend();
  SystemApmBackend(const SystemApmBackend&) = delete;
  SystemApmBackend& operator=(const SystemApmBackend&) = delete;

  // False when the library could not make its module.
  bool valid() const;
  // Returns 0 or the library's (negative) error code.
  int apply(const Settings& settings);
  const Settings& settings() const { return m_settings; }

  // In place; the library's error code (0 when fine). Warnings about unset
  // stream parameters cannot happen: delay and level are always passed.
  int processCapture(float* samples, int sampleRateHz);
  int analyzeRender(const float* samples, int sampleRateHz);

  void setStreamDelayMs(int delayMs) { m_delayMs = delayMs; }
  void setAnalogLevel(int level) { m_analogLevel = level; }
  int recommendedAnalogLevel() const { return m_recommendedLevel; }
  void setKeyPressed(bool pressed) { m_keyPressed = pressed; }
  void setOutputWillBeMuted(bool muted);
  // From the last capture chunk.
  bool voiceDetected() const { return m_voiceDetected; }
  bool hasEcho() const { return m_hasEcho; }
  // Echo canceller figures in dB, when it has them.
  bool echoMetrics(double* returnLoss, double* returnLossEnhancement) const;
  // Resets the filters for the current rate.
  int reset();

private:
  struct Library;
  int rebuild();

  std::unique_ptr<Library> m_library;
  Settings m_settings;
  int m_delayMs = 0;
  int m_analogLevel = 255;
  int m_recommendedLevel = 255;
  bool m_keyPressed = false;
  bool m_outputMuted = false;
  bool m_voiceDetected = false;
  bool m_hasEcho = false;
};

}  // namespace webrtc_engine
