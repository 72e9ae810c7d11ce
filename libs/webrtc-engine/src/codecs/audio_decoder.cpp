#include "api/audio_codecs/audio_decoder.h"

namespace webrtc {

int AudioDecoder::Decode(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                         std::size_t max_decoded_bytes, int16_t* decoded, SpeechType* speech_type) {
  if (!encoded || encoded_len == 0 || !decoded || !speech_type || sample_rate_hz != SampleRateHz()) return -1;
  const int duration = PacketDuration(encoded, encoded_len);
  if (duration >= 0 &&
      static_cast<std::size_t>(duration) * Channels() * sizeof(int16_t) > max_decoded_bytes) {
    return -1;
  }
  return DecodeInternal(encoded, encoded_len, sample_rate_hz, decoded, speech_type);
}

int AudioDecoder::DecodeRedundant(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                                  std::size_t max_decoded_bytes, int16_t* decoded, SpeechType* speech_type) {
  if (!encoded || encoded_len == 0 || !decoded || !speech_type || sample_rate_hz != SampleRateHz()) return -1;
  const int duration = PacketDurationRedundant(encoded, encoded_len);
  if (duration >= 0 &&
      static_cast<std::size_t>(duration) * Channels() * sizeof(int16_t) > max_decoded_bytes) {
    return -1;
  }
  return DecodeRedundantInternal(encoded, encoded_len, sample_rate_hz, decoded, speech_type);
}

}  // namespace webrtc
