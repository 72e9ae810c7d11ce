#include "config_record_json.h"

#include "vadiz/config/rnn_aec_config.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(RNNAecConfig::ModelParams) {
    f("path", r.path);
    f("input_idxs", r.input_idxs);
    f("output_idxs", r.output_idxs);
}

VADIZ_CONFIG_FIELDS(RNNAecConfig) {
    f("algorithm_name", r.algorithm_name);
    f("stft_window", r.stft_window);
    f("stft_shift", r.stft_shift);
    f("window_size", r.window_size);
    f("window_shift", r.window_shift);
    f("window_size_minus_shift", r.window_size_minus_shift);
    f("h0_count", r.h0_count);
    f("freq", r.freq);
    f("model_path", r.model_path);
    f("path", r.path);
    f("model_params", r.model_params);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(RNNAecConfig::ModelParams)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(RNNAecConfig::ModelParams)
VADIZ_CONFIG_RECORD_JSON_IMPL(RNNAecConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(RNNAecConfig)

}  // namespace vadiz
