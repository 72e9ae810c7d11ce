#pragma once

#include "vadiz/config/config_fields.h"

namespace vadiz {

// Settings of WebRTC's echo canceller 3 with the nesting and member names of
// its own configuration record; every member, nested records included, may be
// absent, and an absent one keeps the echo canceller's default. A plain value,
// read and written on its caller's thread.
struct AEC3Config {
    using OptSize = config::OptSize;
    using OptInt = config::OptInt;
    using OptFloat = config::OptFloat;
    using OptBool = config::OptBool;

    struct Buffering {
        OptSize excess_render_detection_interval_blocks;
        OptSize max_allowed_excess_render_blocks;

        friend bool operator==(const Buffering&, const Buffering&) = default;
    };

    struct Delay {
        struct DelaySelectionThresholds {
            OptInt initial;
            OptInt converged;

            friend bool operator==(const DelaySelectionThresholds&, const DelaySelectionThresholds&) = default;
        };

        struct AlignmentMixing {
            OptBool downmix;
            OptBool adaptive_selection;
            OptFloat activity_power_threshold;
            OptBool prefer_first_two_channels;

            friend bool operator==(const AlignmentMixing&, const AlignmentMixing&) = default;
        };

        OptSize default_delay;
        OptSize down_sampling_factor;
        OptSize num_filters;
        OptSize delay_headroom_samples;
        OptSize hysteresis_limit_blocks;
        OptSize fixed_capture_delay_samples;
        OptFloat delay_estimate_smoothing;
        OptFloat delay_estimate_smoothing_delay_found;
        OptFloat delay_candidate_detection_threshold;
        std::optional<DelaySelectionThresholds> delay_selection_thresholds;
        OptBool use_external_delay_estimator;
        OptBool log_warning_on_delay_changes;
        std::optional<AlignmentMixing> render_alignment_mixing;
        std::optional<AlignmentMixing> capture_alignment_mixing;
        OptBool detect_pre_echo;

        friend bool operator==(const Delay&, const Delay&) = default;
    };

    struct Filter {
        struct RefinedFilter {
            OptSize length_blocks;
            OptFloat leakage_converged;
            OptFloat leakage_diverged;
            OptFloat error_floor;
            OptFloat error_ceil;
            OptFloat noise_gate;

            friend bool operator==(const RefinedFilter&, const RefinedFilter&) = default;
        };

        struct CoarseFilter {
            OptSize length_blocks;
            OptFloat rate;
            OptFloat noise_gate;

            friend bool operator==(const CoarseFilter&, const CoarseFilter&) = default;
        };

        std::optional<RefinedFilter> refined;
        std::optional<CoarseFilter> coarse;
        std::optional<RefinedFilter> refined_initial;
        std::optional<CoarseFilter> coarse_initial;
        OptSize config_change_duration_blocks;
        OptFloat initial_state_seconds;
        OptInt coarse_reset_hangover_blocks;
        OptBool conservative_initial_phase;
        OptBool enable_coarse_filter_output_usage;
        OptBool use_linear_filter;
        OptBool high_pass_filter_echo_reference;
        OptBool export_linear_aec_output;

        friend bool operator==(const Filter&, const Filter&) = default;
    };

    struct Erle {
        OptFloat min;
        OptFloat max_l;
        OptFloat max_h;
        OptBool onset_detection;
        OptSize num_sections;
        OptBool clamp_quality_estimate_to_zero;
        OptBool clamp_quality_estimate_to_one;

        friend bool operator==(const Erle&, const Erle&) = default;
    };

    struct EpStrength {
        OptFloat default_gain;
        OptFloat default_len;
        OptFloat nearend_len;
        OptBool echo_can_saturate;
        OptBool bounded_erl;
        OptBool erle_onset_compensation_in_dominant_nearend;
        OptBool use_conservative_tail_frequency_response;

        friend bool operator==(const EpStrength&, const EpStrength&) = default;
    };

    struct EchoAudibility {
        OptFloat low_render_limit;
        OptFloat normal_render_limit;
        OptFloat floor_power;
        OptFloat audibility_threshold_lf;
        OptFloat audibility_threshold_mf;
        OptFloat audibility_threshold_hf;
        OptBool use_stationarity_properties;
        OptBool use_stationarity_properties_at_init;

        friend bool operator==(const EchoAudibility&, const EchoAudibility&) = default;
    };

    struct RenderLevels {
        OptFloat active_render_limit;
        OptFloat poor_excitation_render_limit;
        OptFloat poor_excitation_render_limit_ds8;
        OptFloat render_power_gain_db;

        friend bool operator==(const RenderLevels&, const RenderLevels&) = default;
    };

    struct EchoRemovalControl {
        OptBool has_clock_drift;
        OptBool linear_and_stable_echo_path;

        friend bool operator==(const EchoRemovalControl&, const EchoRemovalControl&) = default;
    };

    struct EchoModel {
        OptSize noise_floor_hold;
        OptFloat min_noise_floor_power;
        OptFloat stationary_gate_slope;
        OptFloat noise_gate_power;
        OptFloat noise_gate_slope;
        OptSize render_pre_window_size;
        OptSize render_post_window_size;
        OptBool model_reverb_in_nonlinear_mode;

        friend bool operator==(const EchoModel&, const EchoModel&) = default;
    };

    struct ComfortNoise {
        OptFloat noise_floor_dbfs;

        friend bool operator==(const ComfortNoise&, const ComfortNoise&) = default;
    };

    struct Suppressor {
        struct Mask {
            OptFloat enr_transparent;
            OptFloat enr_suppress;
            OptFloat emr_transparent;

            friend bool operator==(const Mask&, const Mask&) = default;
        };

        struct Tuning {
            std::optional<Mask> mask_lf;
            std::optional<Mask> mask_hf;
            OptFloat max_inc_factor;
            OptFloat max_dec_factor_lf;

            friend bool operator==(const Tuning&, const Tuning&) = default;
        };

        struct DominantNearendDetection {
            OptFloat enr_threshold;
            OptFloat enr_exit_threshold;
            OptFloat snr_threshold;
            OptInt hold_duration;
            OptInt trigger_threshold;
            OptBool use_during_initial_phase;
            OptBool use_unbounded_echo_spectrum;

            friend bool operator==(const DominantNearendDetection&, const DominantNearendDetection&) = default;
        };

        struct Subband {
            OptSize low;
            OptSize high;

            friend bool operator==(const Subband&, const Subband&) = default;
        };

        struct SubbandNearendDetection {
            OptSize nearend_average_blocks;
            std::optional<Subband> subband1;
            std::optional<Subband> subband2;
            OptFloat nearend_threshold;
            OptFloat snr_threshold;

            friend bool operator==(const SubbandNearendDetection&, const SubbandNearendDetection&) = default;
        };

        struct HighBandsSuppression {
            OptFloat enr_threshold;
            OptFloat max_gain_during_echo;
            OptFloat anti_howling_activation_threshold;
            OptFloat anti_howling_gain;

            friend bool operator==(const HighBandsSuppression&, const HighBandsSuppression&) = default;
        };

        OptSize nearend_average_blocks;
        std::optional<Tuning> normal_tuning;
        std::optional<Tuning> nearend_tuning;
        OptBool lf_smoothing_during_initial_phase;
        OptInt last_permanent_lf_smoothing_band;
        OptInt last_lf_smoothing_band;
        OptInt last_lf_band;
        OptInt first_hf_band;
        std::optional<DominantNearendDetection> dominant_nearend_detection;
        std::optional<SubbandNearendDetection> subband_nearend_detection;
        OptBool use_subband_nearend_detection;
        std::optional<HighBandsSuppression> high_bands_suppression;
        OptFloat floor_first_increase;
        OptBool conservative_hf_suppression;

        friend bool operator==(const Suppressor&, const Suppressor&) = default;
    };

    struct MultiChannel {
        OptBool detect_stereo_content;
        OptFloat stereo_detection_threshold;
        OptInt stereo_detection_timeout_threshold_seconds;
        OptFloat stereo_detection_hysteresis_seconds;

        friend bool operator==(const MultiChannel&, const MultiChannel&) = default;
    };
    std::optional<Buffering> buffering;
    std::optional<Delay> delay;
    std::optional<Filter> filter;
    std::optional<Erle> erle;
    std::optional<EpStrength> ep_strength;
    std::optional<EchoAudibility> echo_audibility;
    std::optional<RenderLevels> render_levels;
    std::optional<EchoRemovalControl> echo_removal_control;
    std::optional<EchoModel> echo_model;
    std::optional<ComfortNoise> comfort_noise;
    std::optional<Suppressor> suppressor;
    std::optional<MultiChannel> multi_channel;

    friend bool operator==(const AEC3Config&, const AEC3Config&) = default;
};

VADIZ_CONFIG_RECORD_JSON(AEC3Config::Buffering);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Buffering);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Delay::DelaySelectionThresholds);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Delay::DelaySelectionThresholds);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Delay::AlignmentMixing);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Delay::AlignmentMixing);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Delay);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Delay);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Filter::RefinedFilter);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Filter::RefinedFilter);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Filter::CoarseFilter);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Filter::CoarseFilter);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Filter);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Filter);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Erle);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Erle);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::EpStrength);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::EpStrength);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::EchoAudibility);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::EchoAudibility);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::RenderLevels);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::RenderLevels);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::EchoRemovalControl);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::EchoRemovalControl);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::EchoModel);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::EchoModel);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::ComfortNoise);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::ComfortNoise);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::Mask);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::Mask);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::Tuning);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::Tuning);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::DominantNearendDetection);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::DominantNearendDetection);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::Subband);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::Subband);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::SubbandNearendDetection);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::SubbandNearendDetection);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor::HighBandsSuppression);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor::HighBandsSuppression);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::Suppressor);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::Suppressor);
VADIZ_CONFIG_RECORD_JSON(AEC3Config::MultiChannel);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config::MultiChannel);
VADIZ_CONFIG_RECORD_JSON(AEC3Config);
VADIZ_CONFIG_RECORD_CEREAL(AEC3Config);

}  // namespace vadiz
