#pragma once

// Opus decoding (libopus) to interleaved 16-bit samples, with in-band FEC
// recovery of a lost packet from the next one and packet loss concealment.
// Owned by the audio receive stream; lives on its decoding thread.

#include <cstddef>
#include <cstdint>

#include "api/audio_codecs/audio_decoder.h"

struct OpusDecoder;

namespace webrtc::codecs_detail {

class OpusAudioDecoder final : public AudioDecoder {
public:
  // 8, 12, 16, 24 or 48 kHz, one or two channels; a decoder whose libopus
  // instance could not be made fails every decode.
  OpusAudioDecoder(int sampleRateHz, std::size_t channels);
  ~OpusAudioDecoder() override;
  OpusAudioDecoder(const OpusAudioDecoder&) = delete;
  OpusAudioDecoder& operator=(const OpusAudioDecoder&) = delete;

  bool HasDecodePlc() const override { return true; }
  std::size_t DecodePlc(std::size_t num_frames, int16_t* decoded) override;
  void GeneratePlc(std::size_t requested_samples_per_channel, rtc::BufferT<int16_t>* concealment_audio) override;
  void Reset() override;
  int PacketDuration(const uint8_t* encoded, std::size_t encoded_len) const override;
  int PacketDurationRedundant(const uint8_t* encoded, std::size_t encoded_len) const override;
  bool PacketHasFec(const uint8_t* encoded, std::size_t encoded_len) const override;
  int SampleRateHz() const override { return m_sampleRateHz; }
  std::size_t Channels() const override { return m_channels; }

protected:
  int DecodeInternal(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz, int16_t* decoded,
                     SpeechType* speech_type) override;
  int DecodeRedundantInternal(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz, int16_t* decoded,
                              SpeechType* speech_type) override;

private:
  const int m_sampleRateHz;
  const std::size_t m_channels;
  OpusDecoder* m_decoder = nullptr;
};

}  // namespace webrtc::codecs_detail
