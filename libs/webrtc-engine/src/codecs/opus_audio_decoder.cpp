#include "codecs/opus_audio_decoder.h"

#include <algorithm>
#include <climits>

#include <opus/opus.h>

#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

namespace {

// A packet of at most two bytes carries no audio: the sender is in DTX.
constexpr std::size_t kDtxPacketBytes = 2;

}  // namespace

OpusAudioDecoder::OpusAudioDecoder(int sampleRateHz, std::size_t channels)
    : m_sampleRateHz(sampleRateHz), m_channels(channels) {
  int error = OPUS_OK;
  m_decoder = opus_decoder_create(sampleRateHz, static_cast<int>(channels), &error);
  if (error != OPUS_OK) {
    RTC_LOG(LS_ERROR) << "opus: decoder creation failed: " << opus_strerror(error);
    m_decoder = nullptr;
  }
}

OpusAudioDecoder::~OpusAudioDecoder() {
  if (m_decoder) opus_decoder_destroy(m_decoder);
}

void OpusAudioDecoder::Reset() {
  if (m_decoder) opus_decoder_ctl(m_decoder, OPUS_RESET_STATE);
}

int OpusAudioDecoder::PacketDuration(const uint8_t* encoded, std::size_t encoded_len) const {
  if (!encoded || encoded_len == 0 || encoded_len > INT_MAX) return -1;
  const int samples = opus_packet_get_nb_samples(encoded, static_cast<opus_int32>(encoded_len), m_sampleRateHz);
  // Opus packets hold at most 120 ms.
  if (samples < 0 || samples > m_sampleRateHz * 120 / 1000) return -1;
  return samples;
}

int OpusAudioDecoder::PacketDurationRedundant(const uint8_t* encoded, std::size_t encoded_len) const {
  if (!PacketHasFec(encoded, encoded_len)) return PacketDuration(encoded, encoded_len);
  // FEC rebuilds one frame of the previous packet.
  return opus_packet_get_samples_per_frame(encoded, m_sampleRateHz);
}

bool OpusAudioDecoder::PacketHasFec(const uint8_t* encoded, std::size_t encoded_len) const {
  // RFC 6716: only SILK (and hybrid) frames carry LBRR redundancy, flagged
  // in the first bits of each channel's first frame after the VAD flags.
  if (!encoded || encoded_len == 0 || encoded_len > INT_MAX) return false;
  if (encoded[0] & 0x80) return false;  // CELT only
  const int frameMs = std::max(10, opus_packet_get_samples_per_frame(encoded, 48000) / 48);
  int silkFrames = 0;
  switch (frameMs) {
    case 10:
    case 20: silkFrames = 1; break;
    case 40: silkFrames = 2; break;
    case 60: silkFrames = 3; break;
    default: return false;
  }
  const unsigned char* frames[48];
  opus_int16 frameSizes[48];
  if (opus_packet_parse(encoded, static_cast<opus_int32>(encoded_len), nullptr, frames, frameSizes, nullptr) <= 0) {
    return false;
  }
  if (frameSizes[0] < 1) return false;
  const int channels = opus_packet_get_nb_channels(encoded);
  for (int channel = 0; channel < channels; ++channel) {
    if (frames[0][0] & (0x80 >> ((channel + 1) * (silkFrames + 1) - 1))) return true;
  }
  return false;
}

int OpusAudioDecoder::DecodeInternal(const uint8_t* encoded, std::size_t encoded_len, int /*sample_rate_hz*/,
                                     int16_t* decoded, SpeechType* speech_type) {
  if (!m_decoder) return -1;
  // The base class checked the output room against this duration.
  const int duration = PacketDuration(encoded, encoded_len);
  if (duration < 0) return -1;
  const int samples = opus_decode(m_decoder, encoded, static_cast<opus_int32>(encoded_len), decoded, duration, 0);
  if (samples < 0) return -1;
  *speech_type = encoded_len <= kDtxPacketBytes ? kComfortNoise : kSpeech;
  return samples * static_cast<int>(m_channels);
}

int OpusAudioDecoder::DecodeRedundantInternal(const uint8_t* encoded, std::size_t encoded_len, int sample_rate_hz,
                                              int16_t* decoded, SpeechType* speech_type) {
  if (!PacketHasFec(encoded, encoded_len)) {
    return DecodeInternal(encoded, encoded_len, sample_rate_hz, decoded, speech_type);
  }
  if (!m_decoder) return -1;
  const int duration = PacketDurationRedundant(encoded, encoded_len);
  if (duration <= 0) return -1;
  const int samples = opus_decode(m_decoder, encoded, static_cast<opus_int32>(encoded_len), decoded, duration, 1);
  if (samples < 0) return -1;
  *speech_type = kSpeech;
  return samples * static_cast<int>(m_channels);
}

std::size_t OpusAudioDecoder::DecodePlc(std::size_t num_frames, int16_t* decoded) {
  if (!m_decoder || !decoded || num_frames == 0) return 0;
  // Conceal at most one 10 ms block per call: Opus extrapolates worse the
  // further it has to reach.
  const int samples = opus_decode(m_decoder, nullptr, 0, decoded, m_sampleRateHz / 100, 0);
  return samples > 0 ? static_cast<std::size_t>(samples) * m_channels : 0;
}

void OpusAudioDecoder::GeneratePlc(std::size_t requested_samples_per_channel,
                                   rtc::BufferT<int16_t>* concealment_audio) {
  if (!concealment_audio) return;
  const std::size_t blockSamples = static_cast<std::size_t>(m_sampleRateHz / 100) * m_channels;
  std::size_t generated = 0;
  while (generated < requested_samples_per_channel * m_channels) {
    const std::size_t written = concealment_audio->AppendData(blockSamples, [&](rtc::ArrayView<int16_t> room) {
      return DecodePlc(1, room.data());
    });
    if (written == 0) break;
    generated += written;
  }
}

}  // namespace webrtc::codecs_detail
