#include "tracks/pcm_tap.h"

#include <utility>

#include "tracks/audio_sink_list.h"

namespace webrtc_engine {

PcmTap::PcmTap(rtc::scoped_refptr<webrtc::AudioTrackInterface> track, size_t channels, Callback callback)
    : m_track(std::move(track)), m_channels(channels <= 2 ? channels : 2), m_callback(std::move(callback)) {
  if (m_track != nullptr) m_track->AddSink(this);
}

PcmTap::~PcmTap() {
  if (m_track != nullptr) m_track->RemoveSink(this);
}

int PcmTap::NumPreferredChannels() const {
  return m_channels == 0 ? -1 : static_cast<int>(m_channels);
}

void PcmTap::OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                    size_t number_of_frames) {
  OnData(audio_data, bits_per_sample, sample_rate, number_of_channels, number_of_frames, std::nullopt);
}

void PcmTap::OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
                    size_t number_of_frames, std::optional<int64_t> absolute_capture_timestamp_ms) {
  const auto* samples = static_cast<const int16_t*>(audio_data);
  if (bits_per_sample != 16 ||
      !AudioSinkList::isValidPcm16(samples, sample_rate, number_of_channels, number_of_frames)) {
    ++m_rejected;
    return;
  }
  Chunk chunk{samples, sample_rate, number_of_channels, number_of_frames, absolute_capture_timestamp_ms};
  if (m_channels != 0 && m_channels != number_of_channels) {
    m_converted.resize(m_channels * number_of_frames);
    for (size_t frame = 0; frame < number_of_frames; ++frame) {
      const int16_t* in = samples + frame * number_of_channels;
      int16_t* out = m_converted.data() + frame * m_channels;
      if (m_channels == 1) {
        int32_t sum = 0;
        for (size_t c = 0; c < number_of_channels; ++c) sum += in[c];
        out[0] = static_cast<int16_t>(sum / static_cast<int32_t>(number_of_channels));
      } else if (number_of_channels == 1) {
        out[0] = out[1] = in[0];
      } else {
        out[0] = in[0];  // front left and right of a surround layout
        out[1] = in[1];
      }
    }
    chunk.samples = m_converted.data();
    chunk.channels = m_channels;
  }
  ++m_delivered;
  if (m_callback) m_callback(chunk);
}

}  // namespace webrtc_engine
