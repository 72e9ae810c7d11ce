#pragma once

// 10 ms of planar audio as the processing stages see it: floats in the
// 16-bit range, one plane per channel, at the processing rate. At 32 and
// 48 kHz the planes can also be split into 16 kHz-wide frequency bands of
// 160 samples (block DCT: exact round trip, band 0 is the low band) and
// merged back. Filled from and copied to the caller's format, with rate
// conversion and down- or up-mixing. One owner, one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc {
inline namespace audio_layer {

class AudioBuffer {
public:
  static constexpr size_t kSplitBandSize = 160;
  static constexpr size_t kMaxSampleRate = 384000;

  // Rates are whole multiples of 100 Hz from 8 kHz up; channel counts 1..8.
  // Values outside that make an empty buffer (no frames, no channels) that
  // refuses every copy.
  AudioBuffer(size_t input_rate, size_t input_num_channels, size_t buffer_rate, size_t buffer_num_channels,
              size_t output_rate, size_t output_num_channels);
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;
  ~AudioBuffer();

  // How CopyFrom reduces more input channels than the buffer has.
  void set_downmixing_to_specific_channel(size_t channel);
  void set_downmixing_by_averaging();
  // Channels in use, at most the buffer's channel count.
  void set_num_channels(size_t num_channels);

  size_t num_channels() const { return m_numChannels; }
  size_t num_frames() const { return m_numFrames; }
  size_t num_frames_per_band() const { return m_numFrames / m_numBands; }
  size_t num_bands() const { return m_numBands; }

  // Full-band planes (stale while split).
  float* const* channels() { return m_channelPointers.data(); }
  const float* const* channels_const() const { return m_channelPointers.data(); }
  // The bands of one channel (the full band while not split, which is
  // always the case below 32 kHz).
  float* const* split_bands(size_t channel);
  const float* const* split_bands_const(size_t channel) const;
  // One band of every channel.
  float* const* split_channels(size_t band);
  const float* const* split_channels_const(size_t band) const;
  bool is_split() const { return m_split; }

  void SplitIntoFrequencyBands();
  void MergeFrequencyBands();

  // False, changing nothing, when the format is not the buffer's input
  // format (CopyFrom) or output format (CopyTo), or a pointer is null.
  // Float data is in -1..1.
  bool CopyFrom(const int16_t* const interleaved_data, const StreamConfig& stream_config);
  bool CopyFrom(const float* const* stacked_data, const StreamConfig& stream_config);
  bool CopyTo(const StreamConfig& stream_config, int16_t* const interleaved_data);
  bool CopyTo(const StreamConfig& stream_config, float* const* stacked_data);
  // Full-band planes into a buffer of the same rate; channels are matched
  // by index, the last one repeated.
  bool CopyTo(AudioBuffer* buffer) const;

private:
  void refreshPointers();
  // Input planes (already at the input rate, S16 range) into the buffer.
  void takeInput(std::vector<std::vector<float>>& planes);
  void giveOutput(std::vector<std::vector<float>>& planes);

  size_t m_inputRate = 0;
  size_t m_inputChannels = 0;
  size_t m_bufferRate = 0;
  size_t m_bufferChannels = 0;
  size_t m_outputRate = 0;
  size_t m_outputChannels = 0;
  size_t m_numChannels = 0;
  size_t m_numFrames = 0;
  size_t m_numBands = 1;
  bool m_split = false;
  bool m_downmixByAveraging = true;
  size_t m_downmixChannel = 0;

  std::vector<std::vector<float>> m_data;
  std::vector<float*> m_channelPointers;
  // [band][channel] and [channel][band] views of m_bandData.
  std::vector<std::vector<float>> m_bandData;
  std::vector<std::vector<float*>> m_bandsByChannel;
  std::vector<std::vector<float*>> m_channelsByBand;
  std::vector<std::vector<float*>> m_fullBandByChannel;
  // Rate converters per channel, made when the rates differ.
  struct Resamplers;
  std::unique_ptr<Resamplers> m_resamplers;
  std::vector<std::vector<float>> m_scratch;
};

}  // namespace audio_layer
}  // namespace webrtc
