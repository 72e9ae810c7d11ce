#pragma once

#include <vector>

#include "vadiz/config/config_fields.h"

namespace vadiz {

// Parameters of the neural echo canceller; the echo-control code renders them
// back to JSON for the enhancement library. Every member may be absent. A
// plain value.
struct RNNAecConfig {
    struct ModelParams {
        config::OptText path;
        std::optional<std::vector<std::string>> input_idxs;
        std::optional<std::vector<std::string>> output_idxs;

        friend bool operator==(const ModelParams&, const ModelParams&) = default;
    };

    config::OptText algorithm_name;
    config::OptInt stft_window;
    config::OptInt stft_shift;
    config::OptInt window_size;
    config::OptInt window_shift;
    config::OptInt window_size_minus_shift;
    config::OptInt h0_count;
    config::OptInt freq;
    config::OptText model_path;
    config::OptText path;
    std::optional<ModelParams> model_params;

    friend bool operator==(const RNNAecConfig&, const RNNAecConfig&) = default;
};

VADIZ_CONFIG_RECORD_JSON(RNNAecConfig::ModelParams);
VADIZ_CONFIG_RECORD_CEREAL(RNNAecConfig::ModelParams);
VADIZ_CONFIG_RECORD_JSON(RNNAecConfig);
VADIZ_CONFIG_RECORD_CEREAL(RNNAecConfig);

}  // namespace vadiz
