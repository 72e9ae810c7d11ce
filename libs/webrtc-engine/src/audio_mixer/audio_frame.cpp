#include "api/audio/audio_frame.h"

#include <algorithm>
#include <cstring>

namespace webrtc {
inline namespace audio_layer {

namespace {
const int16_t kZeros[AudioFrame::kMaxDataSizeSamples] = {};
}  // namespace

AudioFrame::AudioFrame() {
  Reset();
}

void AudioFrame::Reset() {
  ResetWithoutMuting();
  m_muted = true;
}

void AudioFrame::ResetWithoutMuting() {
  timestamp_ = 0;
  elapsed_time_ms_ = -1;
  ntp_time_ms_ = -1;
  samples_per_channel_ = 0;
  sample_rate_hz_ = 0;
  num_channels_ = 0;
  speech_type_ = kUndefined;
  vad_activity_ = kVadUnknown;
  profile_timestamp_ms_ = 0;
  absolute_capture_timestamp_ms_.reset();
}

void AudioFrame::UpdateFrame(uint32_t timestamp, const int16_t* data, size_t samples_per_channel, int sample_rate_hz,
                             SpeechType speech_type, VADActivity vad_activity, size_t num_channels) {
  timestamp_ = timestamp;
  samples_per_channel_ = samples_per_channel;
  sample_rate_hz_ = sample_rate_hz;
  speech_type_ = speech_type;
  vad_activity_ = vad_activity;
  num_channels_ = num_channels;
  const size_t length = samples_per_channel * num_channels;
  if (length > kMaxDataSizeSamples) {
    samples_per_channel_ = 0;
    num_channels_ = 0;
    m_muted = true;
    return;
  }
  if (data != nullptr) {
    std::memcpy(m_data, data, length * sizeof(int16_t));
    m_muted = false;
  } else {
    m_muted = true;
  }
}

void AudioFrame::CopyFrom(const AudioFrame& src) {
  if (this == &src) return;
  timestamp_ = src.timestamp_;
  elapsed_time_ms_ = src.elapsed_time_ms_;
  ntp_time_ms_ = src.ntp_time_ms_;
  samples_per_channel_ = src.samples_per_channel_;
  sample_rate_hz_ = src.sample_rate_hz_;
  num_channels_ = src.num_channels_;
  speech_type_ = src.speech_type_;
  vad_activity_ = src.vad_activity_;
  profile_timestamp_ms_ = src.profile_timestamp_ms_;
  absolute_capture_timestamp_ms_ = src.absolute_capture_timestamp_ms_;
  m_muted = src.m_muted;
  if (!m_muted) {
    const size_t length = std::min(samples_per_channel_ * num_channels_, kMaxDataSizeSamples);
    std::memcpy(m_data, src.m_data, length * sizeof(int16_t));
  }
}

const int16_t* AudioFrame::data() const {
  return m_muted ? kZeros : m_data;
}

int16_t* AudioFrame::mutable_data() {
  if (m_muted) {
    std::memset(m_data, 0, sizeof(m_data));
    m_muted = false;
  }
  return m_data;
}

}  // namespace audio_layer
}  // namespace webrtc
