#include "api/audio_codecs/audio_encoder.h"

namespace webrtc {

AudioEncoder::EncodedInfo AudioEncoder::Encode(uint32_t rtp_timestamp, rtc::ArrayView<const int16_t> audio,
                                               rtc::Buffer* encoded) {
  if (!encoded) return EncodedInfo();
  const std::size_t expected = static_cast<std::size_t>(SampleRateHz() / 100) * NumChannels();
  if (audio.size() != expected) return EncodedInfo();
  const std::size_t before = encoded->size();
  EncodedInfo info = EncodeImpl(rtp_timestamp, audio, encoded);
  // What EncodeImpl reports must be what it appended.
  if (encoded->size() != before + info.encoded_bytes) encoded->SetSize(before + info.encoded_bytes);
  return info;
}

}  // namespace webrtc
