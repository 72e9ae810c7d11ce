#include <sstream>

#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

namespace {

const char* downmixName(AudioProcessing::Config::Pipeline::DownmixMethod method) {
  switch (method) {
    case AudioProcessing::Config::Pipeline::DownmixMethod::kAverageChannels:
      return "AverageChannels";
    case AudioProcessing::Config::Pipeline::DownmixMethod::kUseFirstChannel:
      return "UseFirstChannel";
  }
  return "Unknown";
}

const char* nsLevelName(AudioProcessing::Config::NoiseSuppression::Level level) {
  switch (level) {
    case AudioProcessing::Config::NoiseSuppression::kLow:
      return "Low";
    case AudioProcessing::Config::NoiseSuppression::kModerate:
      return "Moderate";
    case AudioProcessing::Config::NoiseSuppression::kHigh:
      return "High";
    case AudioProcessing::Config::NoiseSuppression::kVeryHigh:
      return "VeryHigh";
  }
  return "Unknown";
}

const char* agcModeName(AudioProcessing::Config::GainController1::Mode mode) {
  switch (mode) {
    case AudioProcessing::Config::GainController1::kAdaptiveAnalog:
      return "AdaptiveAnalog";
    case AudioProcessing::Config::GainController1::kAdaptiveDigital:
      return "AdaptiveDigital";
    case AudioProcessing::Config::GainController1::kFixedDigital:
      return "FixedDigital";
  }
  return "Unknown";
}

const char* predictorModeName(
    AudioProcessing::Config::GainController1::AnalogGainController::ClippingPredictor::Mode mode) {
  using Mode = AudioProcessing::Config::GainController1::AnalogGainController::ClippingPredictor::Mode;
  switch (mode) {
    case Mode::kClippingEventPrediction:
      return "ClippingEventPrediction";
    case Mode::kAdaptiveStepClippingPeakPrediction:
      return "AdaptiveStepClippingPeakPrediction";
    case Mode::kFixedStepClippingPeakPrediction:
      return "FixedStepClippingPeakPrediction";
  }
  return "Unknown";
}

}  // namespace

std::string AudioProcessing::Config::ToString() const {
  // Shortest round-trip form for floats keeps the text stable and exact.
  std::ostringstream out;
  out.precision(9);
  out << std::boolalpha;
  const auto& p = pipeline;
  const auto& cla = capture_level_adjustment;
  const auto& gc1 = gain_controller1;
  const auto& agc = gc1.analog_gain_controller;
  const auto& cp = agc.clipping_predictor;
  const auto& gc2 = gain_controller2;
  const auto& ad = gc2.adaptive_digital;
  out << "AudioProcessing::Config{ pipeline: { maximum_internal_processing_rate: " << p.maximum_internal_processing_rate
      << ", multi_channel_render: " << p.multi_channel_render << ", multi_channel_capture: " << p.multi_channel_capture
      << ", capture_downmix_method: " << downmixName(p.capture_downmix_method) << " }"
      << ", pre_amplifier: { enabled: " << pre_amplifier.enabled
      << ", fixed_gain_factor: " << pre_amplifier.fixed_gain_factor << " }"
      << ", capture_level_adjustment: { enabled: " << cla.enabled << ", pre_gain_factor: " << cla.pre_gain_factor
      << ", post_gain_factor: " << cla.post_gain_factor
      << ", analog_mic_gain_emulation: { enabled: " << cla.analog_mic_gain_emulation.enabled
      << ", initial_level: " << cla.analog_mic_gain_emulation.initial_level << " } }"
      << ", high_pass_filter: { enabled: " << high_pass_filter.enabled
      << ", apply_in_full_band: " << high_pass_filter.apply_in_full_band << " }"
      << ", echo_canceller: { enabled: " << echo_canceller.enabled << ", mobile_mode: " << echo_canceller.mobile_mode
      << ", export_linear_aec_output: " << echo_canceller.export_linear_aec_output
      << ", enforce_high_pass_filtering: " << echo_canceller.enforce_high_pass_filtering << " }"
      << ", noise_suppression: { enabled: " << noise_suppression.enabled
      << ", level: " << nsLevelName(noise_suppression.level)
      << ", analyze_linear_aec_output_when_available: " << noise_suppression.analyze_linear_aec_output_when_available
      << " }"
      << ", transient_suppression: { enabled: " << transient_suppression.enabled << " }"
      << ", gain_controller1: { enabled: " << gc1.enabled << ", mode: " << agcModeName(gc1.mode)
      << ", target_level_dbfs: " << gc1.target_level_dbfs << ", compression_gain_db: " << gc1.compression_gain_db
      << ", enable_limiter: " << gc1.enable_limiter << ", analog_gain_controller { enabled: " << agc.enabled
      << ", startup_min_volume: " << agc.startup_min_volume << ", clipped_level_min: " << agc.clipped_level_min
      << ", enable_digital_adaptive: " << agc.enable_digital_adaptive
      << ", clipped_level_step: " << agc.clipped_level_step
      << ", clipped_ratio_threshold: " << agc.clipped_ratio_threshold
      << ", clipped_wait_frames: " << agc.clipped_wait_frames << ", clipping_predictor: { enabled: " << cp.enabled
      << ", mode: " << predictorModeName(cp.mode) << ", window_length: " << cp.window_length
      << ", reference_window_length: " << cp.reference_window_length
      << ", reference_window_delay: " << cp.reference_window_delay << ", clipping_threshold: " << cp.clipping_threshold
      << ", crest_factor_margin: " << cp.crest_factor_margin << ", use_predicted_step: " << cp.use_predicted_step
      << " } } }"
      << ", gain_controller2: { enabled: " << gc2.enabled
      << ", input_volume_controller { enabled: " << gc2.input_volume_controller.enabled << " }"
      << ", adaptive_digital: { enabled: " << ad.enabled << ", headroom_db: " << ad.headroom_db
      << ", max_gain_db: " << ad.max_gain_db << ", initial_gain_db: " << ad.initial_gain_db
      << ", max_gain_change_db_per_second: " << ad.max_gain_change_db_per_second
      << ", max_output_noise_level_dbfs: " << ad.max_output_noise_level_dbfs << " }"
      << ", fixed_digital: { gain_db: " << gc2.fixed_digital.gain_db << " } } }";
  return out.str();
}

}  // namespace audio_layer
}  // namespace webrtc
