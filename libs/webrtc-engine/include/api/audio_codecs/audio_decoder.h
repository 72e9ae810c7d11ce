#pragma once

// The audio decoder interface: turns one encoded packet into interleaved
// 16-bit samples, and conceals lost packets. One owner thread (the audio
// receive path); not synchronised. Malformed packets give -1, never a crash.

#include <cstddef>
#include <cstdint>

#include "rtc_base/buffer.h"

namespace webrtc {

class AudioDecoder {
public:
  enum SpeechType { kSpeech = 1, kComfortNoise = 2 };

  virtual ~AudioDecoder() = default;

  // Decodes a packet into at most max_decoded_bytes of `decoded`; returns the
  // number of samples written (all channels) or -1. `sample_rate_hz` must be
  // the decoder's own rate.
  int Decode(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz, std::size_t max_decoded_bytes,
             int16_t* decoded, SpeechType* speech_type);

  // Recovers the packet *before* `encoded` from the redundancy (e.g. Opus
  // in-band FEC) carried in it; -1 when there is none. Decoders without
  // redundancy decode `encoded` itself.
  int DecodeRedundant(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                      std::size_t max_decoded_bytes, int16_t* decoded, SpeechType* speech_type);

  // Whether DecodePlc does better than repeating silence.
  virtual bool HasDecodePlc() const { return false; }
  // Conceals `num_frames` lost 10 ms frames into `decoded`; returns samples
  // written (all channels).
  virtual std::size_t DecodePlc(std::size_t /*num_frames*/, int16_t* /*decoded*/) { return 0; }
  // Appends concealment audio of about `requested_samples_per_channel`.
  virtual void GeneratePlc(std::size_t /*requested_samples_per_channel*/, rtc::BufferT<int16_t>* /*concealment_audio*/) {}

  virtual void Reset() = 0;

  // The packet's duration in samples per channel, or -1 when unknown.
  virtual int PacketDuration(const uint8_t* /*encoded*/, std::size_t /*encoded_len*/) const { return -1; }
  virtual int PacketDurationRedundant(const uint8_t* /*encoded*/, std::size_t /*encoded_len*/) const { return -1; }
  virtual bool PacketHasFec(const uint8_t* /*encoded*/, std::size_t /*encoded_len*/) const { return false; }

  virtual int SampleRateHz() const = 0;
  virtual std::size_t Channels() const = 0;

protected:
  virtual int DecodeInternal(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                             int16_t* decoded, SpeechType* speech_type) = 0;
  virtual int DecodeRedundantInternal(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                                      int16_t* decoded, SpeechType* speech_type) {
    return DecodeInternal(encoded, encoded_len, sample_rate_hz, decoded, speech_type);
  }
};

}  // namespace webrtc
