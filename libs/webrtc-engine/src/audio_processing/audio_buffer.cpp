#include "modules/audio_processing/audio_buffer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

#include "common_audio/resampler/push_resampler.h"

namespace webrtc {
inline namespace audio_layer {

namespace {

constexpr size_t kMaxChannels = 8;
constexpr float kS16Max = 32768.0f;

bool validRate(size_t rate) {
  return rate >= 8000 && rate <= AudioBuffer::kMaxSampleRate && rate % 100 == 0;
}

bool validChannels(size_t channels) {
  return channels >= 1 && channels <= kMaxChannels;
}

float clampS16(float value) {
  return std::clamp(value, -32768.0f, 32767.0f);
}

// Orthonormal DCT-II matrix of one size, shared by every buffer: row k holds
// the k-th basis vector, so the transform is T·x and its inverse Tᵀ·X.
const std::vector<float>& dctMatrix(size_t size) {
  static std::mutex mutex;
  static std::map<size_t, std::vector<float>> matrices;
  std::lock_guard lock(mutex);
  auto& matrix = matrices[size];
  if (matrix.empty()) {
    matrix.resize(size * size);
    const double n = static_cast<double>(size);
    for (size_t k = 0; k < size; ++k) {
      const double scale = k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n);
      for (size_t i = 0; i < size; ++i) {
        matrix[k * size + i] = static_cast<float>(
            scale * std::cos(std::numbers::pi * (static_cast<double>(i) + 0.5) * static_cast<double>(k) / n));
      }
    }
  }
  return matrix;
}

void forwardDct(const std::vector<float>& matrix, size_t size, const float* in, float* out) {
  for (size_t k = 0; k < size; ++k) {
    const float* row = &matrix[k * size];
    double sum = 0.0;
    for (size_t i = 0; i < size; ++i) sum += static_cast<double>(row[i]) * in[i];
    out[k] = static_cast<float>(sum);
  }
}

void inverseDct(const std::vector<float>& matrix, size_t size, const float* in, float* out) {
  std::fill(out, out + size, 0.0f);
  for (size_t k = 0; k < size; ++k) {
    const float* row = &matrix[k * size];
    const float coefficient = in[k];
    if (coefficient == 0.0f) continue;
    for (size_t i = 0; i < size; ++i) out[i] += row[i] * coefficient;
  }
}

}  // namespace

struct AudioBuffer::Resamplers {
  std::vector<PushResampler<float>> input;
  std::vector<PushResampler<float>> output;
};

AudioBuffer::AudioBuffer(size_t input_rate, size_t input_num_channels, size_t buffer_rate, size_t buffer_num_channels,
                         size_t output_rate, size_t output_num_channels)
    : m_resamplers(std::make_unique<Resamplers>()) {
  if (!validRate(input_rate) || !validRate(buffer_rate) || !validRate(output_rate) ||
      !validChannels(input_num_channels) || !validChannels(buffer_num_channels) ||
      !validChannels(output_num_channels)) {
    refreshPointers();
    return;
  }
  m_inputRate = input_rate;
  m_inputChannels = input_num_channels;
  m_bufferRate = buffer_rate;
  m_bufferChannels = buffer_num_channels;
  m_outputRate = output_rate;
  m_outputChannels = output_num_channels;
  m_numChannels = buffer_num_channels;
  m_numFrames = buffer_rate / 100;
  m_numBands = buffer_rate == 32000 ? 2 : buffer_rate == 48000 ? 3 : 1;
  m_data.assign(m_bufferChannels, std::vector<float>(m_numFrames, 0.0f));
  if (m_numBands > 1) {
    m_bandData.assign(m_bufferChannels * m_numBands, std::vector<float>(kSplitBandSize, 0.0f));
  }
  if (m_inputRate != m_bufferRate) {
    m_resamplers->input.resize(m_inputChannels);
    for (auto& resampler : m_resamplers->input) {
      resampler.InitializeIfNeeded(static_cast<int>(m_inputRate), static_cast<int>(m_bufferRate), 1);
    }
  }
  if (m_outputRate != m_bufferRate) {
    m_resamplers->output.resize(m_bufferChannels);
    for (auto& resampler : m_resamplers->output) {
      resampler.InitializeIfNeeded(static_cast<int>(m_bufferRate), static_cast<int>(m_outputRate), 1);
    }
  }
  refreshPointers();
}

AudioBuffer::~AudioBuffer() = default;

void AudioBuffer::refreshPointers() {
  m_channelPointers.assign(m_numChannels, nullptr);
  m_fullBandByChannel.assign(m_numChannels, std::vector<float*>(1, nullptr));
  for (size_t c = 0; c < m_numChannels; ++c) {
    m_channelPointers[c] = m_data[c].data();
    m_fullBandByChannel[c][0] = m_data[c].data();
  }
  m_bandsByChannel.assign(m_numChannels, std::vector<float*>(m_numBands, nullptr));
  m_channelsByBand.assign(m_numBands, std::vector<float*>(m_numChannels, nullptr));
  if (m_numBands > 1) {
    for (size_t c = 0; c < m_numChannels; ++c) {
      for (size_t b = 0; b < m_numBands; ++b) {
        float* band = m_bandData[c * m_numBands + b].data();
        m_bandsByChannel[c][b] = band;
        m_channelsByBand[b][c] = band;
      }
    }
  } else {
    for (size_t c = 0; c < m_numChannels; ++c) {
      m_bandsByChannel[c][0] = m_data[c].data();
      m_channelsByBand[0][c] = m_data[c].data();
    }
  }
  // Keep views usable (never dangling) even when there are no channels.
  if (m_channelPointers.empty()) m_channelPointers.push_back(nullptr);
  if (m_channelsByBand.empty()) m_channelsByBand.emplace_back(1, nullptr);
}

void AudioBuffer::set_downmixing_to_specific_channel(size_t channel) {
  m_downmixByAveraging = false;
  m_downmixChannel = std::min(channel, m_inputChannels == 0 ? 0 : m_inputChannels - 1);
}

void AudioBuffer::set_downmixing_by_averaging() {
  m_downmixByAveraging = true;
}

void AudioBuffer::set_num_channels(size_t num_channels) {
  num_channels = std::min(num_channels, m_bufferChannels);
  if (num_channels == m_numChannels) return;
  m_numChannels = num_channels;
  refreshPointers();
}

float* const* AudioBuffer::split_bands(size_t channel) {
  if (channel >= m_numChannels) return nullptr;
  return m_split ? m_bandsByChannel[channel].data() : m_fullBandByChannel[channel].data();
}

const float* const* AudioBuffer::split_bands_const(size_t channel) const {
  if (channel >= m_numChannels) return nullptr;
  return m_split ? m_bandsByChannel[channel].data() : m_fullBandByChannel[channel].data();
}

float* const* AudioBuffer::split_channels(size_t band) {
  if (band >= m_numBands || (band > 0 && !m_split)) return nullptr;
  return m_split ? m_channelsByBand[band].data() : m_channelPointers.data();
}

const float* const* AudioBuffer::split_channels_const(size_t band) const {
  if (band >= m_numBands || (band > 0 && !m_split)) return nullptr;
  return m_split ? m_channelsByBand[band].data() : m_channelPointers.data();
}

void AudioBuffer::SplitIntoFrequencyBands() {
  if (m_numBands == 1 || m_split) return;
  const auto& full = dctMatrix(m_numFrames);
  const auto& band = dctMatrix(kSplitBandSize);
  // Each band keeps the amplitude of its content at a third (or half) of
  // the samples.
  const float scale = std::sqrt(static_cast<float>(kSplitBandSize) / static_cast<float>(m_numFrames));
  std::vector<float> coefficients(m_numFrames);
  for (size_t c = 0; c < m_numChannels; ++c) {
    forwardDct(full, m_numFrames, m_data[c].data(), coefficients.data());
    for (size_t b = 0; b < m_numBands; ++b) {
      float* slice = &coefficients[b * kSplitBandSize];
      for (size_t i = 0; i < kSplitBandSize; ++i) slice[i] *= scale;
      inverseDct(band, kSplitBandSize, slice, m_bandsByChannel[c][b]);
    }
  }
  m_split = true;
}

void AudioBuffer::MergeFrequencyBands() {
  if (m_numBands == 1 || !m_split) return;
  const auto& full = dctMatrix(m_numFrames);
  const auto& band = dctMatrix(kSplitBandSize);
  const float scale = std::sqrt(static_cast<float>(m_numFrames) / static_cast<float>(kSplitBandSize));
  std::vector<float> coefficients(m_numFrames);
  for (size_t c = 0; c < m_numChannels; ++c) {
    for (size_t b = 0; b < m_numBands; ++b) {
      float* slice = &coefficients[b * kSplitBandSize];
      forwardDct(band, kSplitBandSize, m_bandsByChannel[c][b], slice);
      for (size_t i = 0; i < kSplitBandSize; ++i) slice[i] *= scale;
    }
    inverseDct(full, m_numFrames, coefficients.data(), m_data[c].data());
  }
  m_split = false;
}

void AudioBuffer::takeInput(std::vector<std::vector<float>>& planes) {
  // Rate first, per input channel.
  if (!m_resamplers->input.empty()) {
    for (size_t c = 0; c < m_inputChannels; ++c) {
      std::vector<float> converted(m_numFrames, 0.0f);
      const int produced =
          m_resamplers->input[c].Resample(planes[c].data(), planes[c].size(), converted.data(), converted.size());
      // The converter's start-up delay leaves the first chunk short: the
      // missing tail is silence.
      if (produced < 0) std::fill(converted.begin(), converted.end(), 0.0f);
      if (produced >= 0 && static_cast<size_t>(produced) < converted.size()) {
        std::rotate(converted.begin(), converted.begin() + produced, converted.end());
      }
      planes[c] = std::move(converted);
    }
  }
  m_split = false;
  if (m_inputChannels > m_numChannels && m_numChannels == 1) {
    if (m_downmixByAveraging) {
      for (size_t i = 0; i < m_numFrames; ++i) {
        float sum = 0.0f;
        for (size_t c = 0; c < m_inputChannels; ++c) sum += planes[c][i];
        m_data[0][i] = sum / static_cast<float>(m_inputChannels);
      }
    } else {
      std::copy(planes[m_downmixChannel].begin(), planes[m_downmixChannel].end(), m_data[0].begin());
    }
    return;
  }
  for (size_t c = 0; c < m_numChannels; ++c) {
    const auto& plane = planes[std::min(c, m_inputChannels - 1)];
    std::copy(plane.begin(), plane.end(), m_data[c].begin());
  }
}

void AudioBuffer::giveOutput(std::vector<std::vector<float>>& planes) {
  const size_t outFrames = m_outputRate / 100;
  planes.assign(m_outputChannels, std::vector<float>(outFrames, 0.0f));
  std::vector<std::vector<float>> atOutputRate(m_numChannels);
  for (size_t c = 0; c < m_numChannels; ++c) {
    if (m_resamplers->output.empty()) {
      atOutputRate[c] = m_data[c];
      continue;
    }
    atOutputRate[c].assign(outFrames, 0.0f);
    const int produced =
        m_resamplers->output[c].Resample(m_data[c].data(), m_data[c].size(), atOutputRate[c].data(), outFrames);
    if (produced > 0 && static_cast<size_t>(produced) < outFrames) {
      std::rotate(atOutputRate[c].begin(), atOutputRate[c].begin() + produced, atOutputRate[c].end());
    }
  }
  for (size_t c = 0; c < m_outputChannels; ++c) {
    planes[c] = atOutputRate[std::min(c, m_numChannels - 1)];
  }
}

bool AudioBuffer::CopyFrom(const int16_t* const interleaved_data, const StreamConfig& stream_config) {
  if (interleaved_data == nullptr || m_numChannels == 0 ||
      static_cast<size_t>(stream_config.sample_rate_hz()) != m_inputRate ||
      stream_config.num_channels() != m_inputChannels) {
    return false;
  }
  const size_t frames = m_inputRate / 100;
  std::vector<std::vector<float>> planes(m_inputChannels, std::vector<float>(frames));
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < m_inputChannels; ++c) planes[c][i] = interleaved_data[i * m_inputChannels + c];
  }
  takeInput(planes);
  return true;
}

bool AudioBuffer::CopyFrom(const float* const* stacked_data, const StreamConfig& stream_config) {
  if (stacked_data == nullptr || m_numChannels == 0 ||
      static_cast<size_t>(stream_config.sample_rate_hz()) != m_inputRate ||
      stream_config.num_channels() != m_inputChannels) {
    return false;
  }
  for (size_t c = 0; c < m_inputChannels; ++c) {
    if (stacked_data[c] == nullptr) return false;
  }
  const size_t frames = m_inputRate / 100;
  std::vector<std::vector<float>> planes(m_inputChannels, std::vector<float>(frames));
  for (size_t c = 0; c < m_inputChannels; ++c) {
    for (size_t i = 0; i < frames; ++i) planes[c][i] = clampS16(stacked_data[c][i] * kS16Max);
  }
  takeInput(planes);
  return true;
}

bool AudioBuffer::CopyTo(const StreamConfig& stream_config, int16_t* const interleaved_data) {
  if (interleaved_data == nullptr || m_numChannels == 0 ||
      static_cast<size_t>(stream_config.sample_rate_hz()) != m_outputRate ||
      stream_config.num_channels() != m_outputChannels) {
    return false;
  }
  if (m_split) MergeFrequencyBands();
  std::vector<std::vector<float>> planes;
  giveOutput(planes);
  const size_t frames = m_outputRate / 100;
  for (size_t i = 0; i < frames; ++i) {
    for (size_t c = 0; c < m_outputChannels; ++c) {
      interleaved_data[i * m_outputChannels + c] = static_cast<int16_t>(std::lrint(clampS16(planes[c][i])));
    }
  }
  return true;
}

bool AudioBuffer::CopyTo(const StreamConfig& stream_config, float* const* stacked_data) {
  if (stacked_data == nullptr || m_numChannels == 0 ||
      static_cast<size_t>(stream_config.sample_rate_hz()) != m_outputRate ||
      stream_config.num_channels() != m_outputChannels) {
    return false;
  }
  for (size_t c = 0; c < m_outputChannels; ++c) {
    if (stacked_data[c] == nullptr) return false;
  }
  if (m_split) MergeFrequencyBands();
  std::vector<std::vector<float>> planes;
  giveOutput(planes);
  for (size_t c = 0; c < m_outputChannels; ++c) {
    for (size_t i = 0; i < planes[c].size(); ++i) stacked_data[c][i] = clampS16(planes[c][i]) / kS16Max;
  }
  return true;
}

bool AudioBuffer::CopyTo(AudioBuffer* buffer) const {
  if (buffer == nullptr || buffer->m_numFrames != m_numFrames || m_numChannels == 0 || buffer->m_numChannels == 0) {
    return false;
  }
  for (size_t c = 0; c < buffer->m_numChannels; ++c) {
    const auto& plane = m_data[std::min(c, m_numChannels - 1)];
    std::copy(plane.begin(), plane.end(), buffer->m_data[c].begin());
  }
  buffer->m_split = false;
  return true;
}

}  // namespace audio_layer
}  // namespace webrtc
