#pragma once

// 10 ms of interleaved 16-bit audio with its timing, as the mixer and the
// playout path pass it around. A frame can be muted: it then reads as
// silence without its samples being touched. Plain value; one thread at a
// time.
//
// Our audio types sit in an inline namespace: the system's audio-processing
// library defines classes of the same names, and distinct mangled names keep
// the dynamic linker from mixing the two up.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace webrtc {
inline namespace audio_layer {

class AudioFrame {
public:
  // 8 channels of 20 ms at 48 kHz.
  static constexpr size_t kMaxDataSizeSamples = 7680;
  static constexpr size_t kMaxDataSizeBytes = kMaxDataSizeSamples * sizeof(int16_t);

  enum VADActivity { kVadActive = 0, kVadPassive = 1, kVadUnknown = 2 };
  enum SpeechType { kNormalSpeech = 0, kPLC = 1, kCNG = 2, kPLCCNG = 3, kCodecPLC = 5, kUndefined = 4 };

  AudioFrame();
  AudioFrame(const AudioFrame&) = delete;
  AudioFrame& operator=(const AudioFrame&) = delete;

  // Everything back to defaults, muted.
  void Reset();
  // Timing and format back to defaults; the samples stay as they are.
  void ResetWithoutMuting();

  // Null `data` mutes the frame. Sizes beyond kMaxDataSizeSamples are cut to
  // silence (the frame is muted and left empty) rather than overrun.
  void UpdateFrame(uint32_t timestamp, const int16_t* data, size_t samples_per_channel, int sample_rate_hz,
                   SpeechType speech_type, VADActivity vad_activity, size_t num_channels = 1);
  void CopyFrom(const AudioFrame& src);

  // Zeros while muted.
  const int16_t* data() const;
  // Unmutes (zeroing the samples first if the frame was muted).
  int16_t* mutable_data();
  void Mute() { m_muted = true; }
  bool muted() const { return m_muted; }

  size_t samples_per_channel() const { return samples_per_channel_; }
  size_t num_channels() const { return num_channels_; }
  int sample_rate_hz() const { return sample_rate_hz_; }
  std::optional<int64_t> absolute_capture_timestamp_ms() const { return absolute_capture_timestamp_ms_; }
  void set_absolute_capture_timestamp_ms(int64_t value) { absolute_capture_timestamp_ms_ = value; }

  // RTP timestamp of the first sample.
  uint32_t timestamp_ = 0;
  // Time since the first frame of the stream, and NTP time; -1 when unknown.
  int64_t elapsed_time_ms_ = -1;
  int64_t ntp_time_ms_ = -1;
  size_t samples_per_channel_ = 0;
  int sample_rate_hz_ = 0;
  size_t num_channels_ = 0;
  SpeechType speech_type_ = kUndefined;
  VADActivity vad_activity_ = kVadUnknown;
  int64_t profile_timestamp_ms_ = 0;
  std::optional<int64_t> absolute_capture_timestamp_ms_;

private:
  int16_t m_data[kMaxDataSizeSamples];
  bool m_muted = true;
};

}  // namespace audio_layer
}  // namespace webrtc
