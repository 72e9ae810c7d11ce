#include "config_record_json.h"

#include "vadiz/config/aec3_config.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(AEC3Config::Buffering) {
    f("excess_render_detection_interval_blocks", r.excess_render_detection_interval_blocks);
    f("max_allowed_excess_render_blocks", r.max_allowed_excess_render_blocks);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Delay::DelaySelectionThresholds) {
    f("initial", r.initial);
    f("converged", r.converged);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Delay::AlignmentMixing) {
    f("downmix", r.downmix);
    f("adaptive_selection", r.adaptive_selection);
    f("activity_power_threshold", r.activity_power_threshold);
    f("prefer_first_two_channels", r.prefer_first_two_channels);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Delay) {
    f("default_delay", r.default_delay);
    f("down_sampling_factor", r.down_sampling_factor);
    f("num_filters", r.num_filters);
    f("delay_headroom_samples", r.delay_headroom_samples);
    f("hysteresis_limit_blocks", r.hysteresis_limit_blocks);
    f("fixed_capture_delay_samples", r.fixed_capture_delay_samples);
    f("delay_estimate_smoothing", r.delay_estimate_smoothing);
    f("delay_estimate_smoothing_delay_found", r.delay_estimate_smoothing_delay_found);
    f("delay_candidate_detection_threshold", r.delay_candidate_detection_threshold);
    f("delay_selection_thresholds", r.delay_selection_thresholds);
    f("use_external_delay_estimator", r.use_external_delay_estimator);
    f("log_warning_on_delay_changes", r.log_warning_on_delay_changes);
    f("render_alignment_mixing", r.render_alignment_mixing);
    f("capture_alignment_mixing", r.capture_alignment_mixing);
    f("detect_pre_echo", r.detect_pre_echo);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Filter::RefinedFilter) {
    f("length_blocks", r.length_blocks);
    f("leakage_converged", r.leakage_converged);
    f("leakage_diverged", r.leakage_diverged);
    f("error_floor", r.error_floor);
    f("error_ceil", r.error_ceil);
    f("noise_gate", r.noise_gate);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Filter::CoarseFilter) {
    f("length_blocks", r.length_blocks);
    f("rate", r.rate);
    f("noise_gate", r.noise_gate);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Filter) {
    f("refined", r.refined);
    f("coarse", r.coarse);
    f("refined_initial", r.refined_initial);
    f("coarse_initial", r.coarse_initial);
    f("config_change_duration_blocks", r.config_change_duration_blocks);
    f("initial_state_seconds", r.initial_state_seconds);
    f("coarse_reset_hangover_blocks", r.coarse_reset_hangover_blocks);
    f("conservative_initial_phase", r.conservative_initial_phase);
    f("enable_coarse_filter_output_usage", r.enable_coarse_filter_output_usage);
    f("use_linear_filter", r.use_linear_filter);
    f("high_pass_filter_echo_reference", r.high_pass_filter_echo_reference);
    f("export_linear_aec_output", r.export_linear_aec_output);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Erle) {
    f("min", r.min);
    f("max_l", r.max_l);
    f("max_h", r.max_h);
    f("onset_detection", r.onset_detection);
    f("num_sections", r.num_sections);
    f("clamp_quality_estimate_to_zero", r.clamp_quality_estimate_to_zero);
    f("clamp_quality_estimate_to_one", r.clamp_quality_estimate_to_one);
}

VADIZ_CONFIG_FIELDS(AEC3Config::EpStrength) {
    f("default_gain", r.default_gain);
    f("default_len", r.default_len);
    f("nearend_len", r.nearend_len);
    f("echo_can_saturate", r.echo_can_saturate);
    f("bounded_erl", r.bounded_erl);
    f("erle_onset_compensation_in_dominant_nearend", r.erle_onset_compensation_in_dominant_nearend);
    f("use_conservative_tail_frequency_response", r.use_conservative_tail_frequency_response);
}

VADIZ_CONFIG_FIELDS(AEC3Config::EchoAudibility) {
    f("low_render_limit", r.low_render_limit);
    f("normal_render_limit", r.normal_render_limit);
    f("floor_power", r.floor_power);
    f("audibility_threshold_lf", r.audibility_threshold_lf);
    f("audibility_threshold_mf", r.audibility_threshold_mf);
    f("audibility_threshold_hf", r.audibility_threshold_hf);
    f("use_stationarity_properties", r.use_stationarity_properties);
    f("use_stationarity_properties_at_init", r.use_stationarity_properties_at_init);
}

VADIZ_CONFIG_FIELDS(AEC3Config::RenderLevels) {
    f("active_render_limit", r.active_render_limit);
    f("poor_excitation_render_limit", r.poor_excitation_render_limit);
    f("poor_excitation_render_limit_ds8", r.poor_excitation_render_limit_ds8);
    f("render_power_gain_db", r.render_power_gain_db);
}

VADIZ_CONFIG_FIELDS(AEC3Config::EchoRemovalControl) {
    f("has_clock_drift", r.has_clock_drift);
    f("linear_and_stable_echo_path", r.linear_and_stable_echo_path);
}

VADIZ_CONFIG_FIELDS(AEC3Config::EchoModel) {
    f("noise_floor_hold", r.noise_floor_hold);
    f("min_noise_floor_power", r.min_noise_floor_power);
    f("stationary_gate_slope", r.stationary_gate_slope);
    f("noise_gate_power", r.noise_gate_power);
    f("noise_gate_slope", r.noise_gate_slope);
    f("render_pre_window_size", r.render_pre_window_size);
    f("render_post_window_size", r.render_post_window_size);
    f("model_reverb_in_nonlinear_mode", r.model_reverb_in_nonlinear_mode);
}

VADIZ_CONFIG_FIELDS(AEC3Config::ComfortNoise) {
    f("noise_floor_dbfs", r.noise_floor_dbfs);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::Mask) {
    f("enr_transparent", r.enr_transparent);
    f("enr_suppress", r.enr_suppress);
    f("emr_transparent", r.emr_transparent);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::Tuning) {
    f("mask_lf", r.mask_lf);
    f("mask_hf", r.mask_hf);
    f("max_inc_factor", r.max_inc_factor);
    f("max_dec_factor_lf", r.max_dec_factor_lf);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::DominantNearendDetection) {
    f("enr_threshold", r.enr_threshold);
    f("enr_exit_threshold", r.enr_exit_threshold);
    f("snr_threshold", r.snr_threshold);
    f("hold_duration", r.hold_duration);
    f("trigger_threshold", r.trigger_threshold);
    f("use_during_initial_phase", r.use_during_initial_phase);
    f("use_unbounded_echo_spectrum", r.use_unbounded_echo_spectrum);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::Subband) {
    f("low", r.low);
    f("high", r.high);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::SubbandNearendDetection) {
    f("nearend_average_blocks", r.nearend_average_blocks);
    f("subband1", r.subband1);
    f("subband2", r.subband2);
    f("nearend_threshold", r.nearend_threshold);
    f("snr_threshold", r.snr_threshold);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor::HighBandsSuppression) {
    f("enr_threshold", r.enr_threshold);
    f("max_gain_during_echo", r.max_gain_during_echo);
    f("anti_howling_activation_threshold", r.anti_howling_activation_threshold);
    f("anti_howling_gain", r.anti_howling_gain);
}

VADIZ_CONFIG_FIELDS(AEC3Config::Suppressor) {
    f("nearend_average_blocks", r.nearend_average_blocks);
    f("normal_tuning", r.normal_tuning);
    f("nearend_tuning", r.nearend_tuning);
    f("lf_smoothing_during_initial_phase", r.lf_smoothing_during_initial_phase);
    f("last_permanent_lf_smoothing_band", r.last_permanent_lf_smoothing_band);
    f("last_lf_smoothing_band", r.last_lf_smoothing_band);
    f("last_lf_band", r.last_lf_band);
    f("first_hf_band", r.first_hf_band);
    f("dominant_nearend_detection", r.dominant_nearend_detection);
    f("subband_nearend_detection", r.subband_nearend_detection);
    f("use_subband_nearend_detection", r.use_subband_nearend_detection);
    f("high_bands_suppression", r.high_bands_suppression);
    f("floor_first_increase", r.floor_first_increase);
    f("conservative_hf_suppression", r.conservative_hf_suppression);
}

VADIZ_CONFIG_FIELDS(AEC3Config::MultiChannel) {
    f("detect_stereo_content", r.detect_stereo_content);
    f("stereo_detection_threshold", r.stereo_detection_threshold);
    f("stereo_detection_timeout_threshold_seconds", r.stereo_detection_timeout_threshold_seconds);
    f("stereo_detection_hysteresis_seconds", r.stereo_detection_hysteresis_seconds);
}

VADIZ_CONFIG_FIELDS(AEC3Config) {
    f("buffering", r.buffering);
    f("delay", r.delay);
    f("filter", r.filter);
    f("erle", r.erle);
    f("ep_strength", r.ep_strength);
    f("echo_audibility", r.echo_audibility);
    f("render_levels", r.render_levels);
    f("echo_removal_control", r.echo_removal_control);
    f("echo_model", r.echo_model);
    f("comfort_noise", r.comfort_noise);
    f("suppressor", r.suppressor);
    f("multi_channel", r.multi_channel);
}
}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Buffering)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Buffering)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Delay::DelaySelectionThresholds)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Delay::DelaySelectionThresholds)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Delay::AlignmentMixing)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Delay::AlignmentMixing)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Delay)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Delay)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Filter::RefinedFilter)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Filter::RefinedFilter)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Filter::CoarseFilter)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Filter::CoarseFilter)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Filter)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Filter)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Erle)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Erle)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::EpStrength)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::EpStrength)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::EchoAudibility)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::EchoAudibility)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::RenderLevels)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::RenderLevels)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::EchoRemovalControl)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::EchoRemovalControl)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::EchoModel)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::EchoModel)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::ComfortNoise)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::ComfortNoise)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::Mask)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::Mask)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::Tuning)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::Tuning)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::DominantNearendDetection)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::DominantNearendDetection)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::Subband)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::Subband)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::SubbandNearendDetection)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::SubbandNearendDetection)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor::HighBandsSuppression)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor::HighBandsSuppression)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::Suppressor)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::Suppressor)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config::MultiChannel)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config::MultiChannel)
VADIZ_CONFIG_RECORD_JSON_IMPL(AEC3Config)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(AEC3Config)

}  // namespace vadiz
