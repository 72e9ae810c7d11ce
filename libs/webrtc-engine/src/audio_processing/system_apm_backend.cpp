#include "audio_processing/system_apm_backend.h"

// This file alone includes the system library's headers; it must never
// include our webrtc ones (both declare webrtc::AudioProcessing,
// StreamConfig, ...). Our logging is of namespace rtc and names nothing the
// library has.
#include <webrtc/modules/audio_processing/include/audio_processing.h>

#include "rtc_base/logging.h"


namespace webrtc_engine {

namespace {

constexpr int kMaxMobileRateHz = 16000;

webrtc::NoiseSuppression::Level nsLevel(int level) {
  switch (level) {
    case 0:
      return webrtc::NoiseSuppression::kLow;
    case 1:
      return webrtc::NoiseSuppression::kModerate;
    case 2:
      return webrtc::NoiseSuppression::kHigh;
    default:
      return webrtc::NoiseSuppression::kVeryHigh;
  }
}

webrtc::GainControl::Mode agcMode(SystemApmBackend::AgcMode mode) {
  switch (mode) {
    case SystemApmBackend::AgcMode::kAdaptiveAnalog:
      return webrtc::GainControl::kAdaptiveAnalog;
    case SystemApmBackend::AgcMode::kAdaptiveDigital:
      return webrtc::GainControl::kAdaptiveDigital;
    case SystemApmBackend::AgcMode::kFixedDigital:
      break;
  }
  return webrtc::GainControl::kFixedDigital;
}

// First non-zero code wins.
void keep(int& result, int code) {
  if (result == 0 && code != 0) result = code;
}

}  // namespace

struct SystemApmBackend::Library {
  std::unique_ptr<webrtc::AudioProcessing> apm;
  // The switches the library runs with: the mobile canceller gives way to
  // the full one above 16 kHz, which it cannot do.
  Settings effective;
  bool built = false;
  bool analogControllerBuilt = false;
  int startupMinVolumeBuilt = 0;
  bool transientBuilt = false;
  int rate = 0;
  bool warnedMobileRate = false;
};

SystemApmBackend::SystemApmBackend() : m_library(std::make_unique<Library>()) {
  rebuild();
}

SystemApmBackend::~SystemApmBackend() = default;

bool SystemApmBackend::valid() const {
  return m_library->apm != nullptr;
}

int SystemApmBackend::rebuild() {
  // The analog controller and transient suppression are chosen when the
  // library's module is made, so changing them means a new module.
  webrtc::Config config;
  config.Set<webrtc::ExperimentalAgc>(new webrtc::ExperimentalAgc(
      m_settings.gainControl && m_settings.agcMode == AgcMode::kAdaptiveAnalog && m_settings.analogController,
      m_settings.startupMinVolume));
  config.Set<webrtc::ExperimentalNs>(new webrtc::ExperimentalNs(m_settings.transientSuppression));
  // The caller's delay figure is a guess; let the canceller find the echo.
  config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
  config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
  m_library->apm.reset(webrtc::AudioProcessing::Create(config));
  m_library->built = false;
  m_library->rate = 0;
  m_library->analogControllerBuilt = m_settings.analogController;
  m_library->startupMinVolumeBuilt = m_settings.startupMinVolume;
  m_library->transientBuilt = m_settings.transientSuppression;
  if (!m_library->apm) {
    RTC_LOG(LS_ERROR) << "audio processing: the system library could not make its module";
    return webrtc::AudioProcessing::kCreationFailedError;
  }
  m_library->apm->set_output_will_be_muted(m_outputMuted);
  return 0;
}

int SystemApmBackend::apply(const Settings& settings) {
  m_settings = settings;
  if (!m_library->apm || m_library->analogControllerBuilt != settings.analogController ||
      m_library->startupMinVolumeBuilt != settings.startupMinVolume ||
      m_library->transientBuilt != settings.transientSuppression) {
    if (int error = rebuild(); error != 0) return error;
  }
  // Switches reach the library on the next chunk, when its rate is known.
  m_library->built = false;
  return 0;
}

namespace {

int configure(webrtc::AudioProcessing& apm, const SystemApmBackend::Settings& s) {
  int result = 0;
  keep(result, apm.high_pass_filter()->Enable(s.highPassFilter));
  // The two cancellers exclude each other: switch one off before the other
  // goes on.
  if (s.mobileEchoCanceller) {
    keep(result, apm.echo_cancellation()->Enable(false));
    keep(result, apm.echo_control_mobile()->set_routing_mode(webrtc::EchoControlMobile::kSpeakerphone));
    keep(result, apm.echo_control_mobile()->Enable(true));
  } else {
    keep(result, apm.echo_control_mobile()->Enable(false));
    if (s.echoCanceller) {
      keep(result, apm.echo_cancellation()->enable_drift_compensation(false));
      keep(result, apm.echo_cancellation()->set_suppression_level(webrtc::EchoCancellation::kHighSuppression));
      keep(result, apm.echo_cancellation()->enable_metrics(true));
      keep(result, apm.echo_cancellation()->enable_delay_logging(true));
    }
    keep(result, apm.echo_cancellation()->Enable(s.echoCanceller));
  }
  keep(result, apm.noise_suppression()->set_level(nsLevel(s.noiseSuppressionLevel)));
  keep(result, apm.noise_suppression()->Enable(s.noiseSuppression));
  if (s.gainControl) {
    keep(result, apm.gain_control()->set_mode(agcMode(s.agcMode)));
    keep(result, apm.gain_control()->set_target_level_dbfs(s.targetLevelDbfs));
    keep(result, apm.gain_control()->set_compression_gain_db(s.compressionGainDb));
    keep(result, apm.gain_control()->enable_limiter(s.limiter));
    keep(result, apm.gain_control()->set_analog_level_limits(0, 255));
  }
  keep(result, apm.gain_control()->Enable(s.gainControl));
  keep(result, apm.voice_detection()->Enable(s.voiceDetection));
  return result;
}

}  // namespace

int SystemApmBackend::processCapture(float* samples, int sampleRateHz) {
  Library& lib = *m_library;
  if (!lib.apm) return webrtc::AudioProcessing::kCreationFailedError;
  if (!lib.built || lib.rate != sampleRateHz) {
    Settings effective = m_settings;
    if (effective.mobileEchoCanceller && sampleRateHz > kMaxMobileRateHz) {
      if (!lib.warnedMobileRate) {
        RTC_LOG(LS_INFO) << "audio processing: the mobile echo canceller works up to 16 kHz; using the full one at "
            << sampleRateHz << " Hz";
        lib.warnedMobileRate = true;
      }
      effective.mobileEchoCanceller = false;
      effective.echoCanceller = true;
    }
    if (int error = configure(*lib.apm, effective); error != 0) {
      RTC_LOG(LS_ERROR) << "audio processing: the system library refused the settings (" << error << ")";
      return error;
    }
    lib.effective = effective;
    lib.rate = sampleRateHz;
    lib.built = true;
  }

  webrtc::AudioProcessing& apm = *lib.apm;
  apm.set_stream_delay_ms(m_delayMs);
  apm.set_stream_key_pressed(m_keyPressed);
  if (lib.effective.gainControl && lib.effective.agcMode == AgcMode::kAdaptiveAnalog) {
    apm.gain_control()->set_stream_analog_level(m_analogLevel);
  }
  const webrtc::StreamConfig config(sampleRateHz, 1);
  float* planes[1] = {samples};
  int result = apm.ProcessStream(planes, config, config, planes);
  // A delay outside what the canceller takes is a warning, not a failure.
  if (result == webrtc::AudioProcessing::kBadStreamParameterWarning) result = 0;
  if (lib.effective.gainControl && lib.effective.agcMode == AgcMode::kAdaptiveAnalog) {
    m_recommendedLevel = apm.gain_control()->stream_analog_level();
  } else {
    m_recommendedLevel = m_analogLevel;
  }
  m_voiceDetected = lib.effective.voiceDetection && apm.voice_detection()->stream_has_voice();
  m_hasEcho =
      lib.effective.echoCanceller && !lib.effective.mobileEchoCanceller && apm.echo_cancellation()->stream_has_echo();
  return result;
}

int SystemApmBackend::analyzeRender(const float* samples, int sampleRateHz) {
  if (!m_library->apm) return webrtc::AudioProcessing::kCreationFailedError;
  const float* planes[1] = {samples};
  return m_library->apm->AnalyzeReverseStream(planes, static_cast<size_t>(sampleRateHz / 100), sampleRateHz,
                                              webrtc::AudioProcessing::kMono);
}

void SystemApmBackend::setOutputWillBeMuted(bool muted) {
  m_outputMuted = muted;
  if (m_library->apm) m_library->apm->set_output_will_be_muted(muted);
}

bool SystemApmBackend::echoMetrics(double* returnLoss, double* returnLossEnhancement) const {
  const Library& lib = *m_library;
  if (!lib.apm || !lib.built || !lib.effective.echoCanceller || lib.effective.mobileEchoCanceller) return false;
  webrtc::EchoCancellation::Metrics metrics;
  if (lib.apm->echo_cancellation()->GetMetrics(&metrics) != 0) return false;
  *returnLoss = metrics.echo_return_loss.instant;
  *returnLossEnhancement = metrics.echo_return_loss_enhancement.instant;
  return true;
}

int SystemApmBackend::reset() {
  if (!m_library->apm) return webrtc::AudioProcessing::kCreationFailedError;
  m_library->built = false;
  return m_library->apm->Initialize();
}

}  // namespace webrtc_engine
