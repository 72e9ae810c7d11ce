#include "api/audio_options.h"

#include <cstdint>
#include <sstream>
#include <type_traits>

namespace cricket {

namespace {

template <class T>
void setFrom(absl::optional<T>& target, const absl::optional<T>& source) {
  if (source) target = source;
}

class FieldWriter {
public:
  template <class T>
  void add(const char* name, const absl::optional<T>& value) {
    if (!value) return;
    m_out << (m_first ? "" : ", ") << name << ": ";
    if constexpr (std::is_same_v<T, bool>) {
      m_out << (*value ? "true" : "false");
    } else {
      m_out << static_cast<int64_t>(*value);
    }
    m_first = false;
  }

  std::string finish() { return "AudioOptions {" + m_out.str() + "}"; }

private:
  std::ostringstream m_out;
  bool m_first = true;
};

}  // namespace

AudioOptions::AudioOptions() = default;
AudioOptions::~AudioOptions() = default;

void AudioOptions::SetAll(const AudioOptions& change) {
  setFrom(echo_cancellation, change.echo_cancellation);
  setFrom(auto_gain_control, change.auto_gain_control);
  setFrom(noise_suppression, change.noise_suppression);
  setFrom(highpass_filter, change.highpass_filter);
  setFrom(stereo_swapping, change.stereo_swapping);
  setFrom(audio_jitter_buffer_max_packets, change.audio_jitter_buffer_max_packets);
  setFrom(audio_jitter_buffer_fast_accelerate, change.audio_jitter_buffer_fast_accelerate);
  setFrom(audio_jitter_buffer_min_delay_ms, change.audio_jitter_buffer_min_delay_ms);
  setFrom(typing_detection, change.typing_detection);
  setFrom(experimental_agc, change.experimental_agc);
  setFrom(residual_echo_detector, change.residual_echo_detector);
  setFrom(tx_agc_target_dbov, change.tx_agc_target_dbov);
  setFrom(tx_agc_digital_compression_gain, change.tx_agc_digital_compression_gain);
  setFrom(tx_agc_limiter, change.tx_agc_limiter);
  setFrom(combined_audio_video_bwe, change.combined_audio_video_bwe);
  setFrom(audio_network_adaptor, change.audio_network_adaptor);
  setFrom(init_recording_on_send, change.init_recording_on_send);
}

std::string AudioOptions::ToString() const {
  FieldWriter writer;
  writer.add("echo_cancellation", echo_cancellation);
  writer.add("auto_gain_control", auto_gain_control);
  writer.add("noise_suppression", noise_suppression);
  writer.add("highpass_filter", highpass_filter);
  writer.add("stereo_swapping", stereo_swapping);
  writer.add("audio_jitter_buffer_max_packets", audio_jitter_buffer_max_packets);
  writer.add("audio_jitter_buffer_fast_accelerate", audio_jitter_buffer_fast_accelerate);
  writer.add("audio_jitter_buffer_min_delay_ms", audio_jitter_buffer_min_delay_ms);
  writer.add("typing_detection", typing_detection);
  writer.add("experimental_agc", experimental_agc);
  writer.add("residual_echo_detector", residual_echo_detector);
  writer.add("tx_agc_target_dbov", tx_agc_target_dbov);
  writer.add("tx_agc_digital_compression_gain", tx_agc_digital_compression_gain);
  writer.add("tx_agc_limiter", tx_agc_limiter);
  writer.add("combined_audio_video_bwe", combined_audio_video_bwe);
  writer.add("audio_network_adaptor", audio_network_adaptor);
  writer.add("init_recording_on_send", init_recording_on_send);
  return writer.finish();
}

}  // namespace cricket
