#include "api/audio_codecs/opus/audio_encoder_opus_config.h"

namespace webrtc {

bool AudioEncoderOpusConfig::IsOk() const {
  if (frame_size_ms <= 0 || frame_size_ms % 10 != 0 || frame_size_ms > 120) return false;
  if (sample_rate_hz != 16000 && sample_rate_hz != 48000) return false;
  if (num_channels < 1 || num_channels > 2) return false;
  if (!bitrate_bps || *bitrate_bps < kMinBitrateBps || *bitrate_bps > kMaxBitrateBps) return false;
  if (complexity < 0 || complexity > 10 || low_rate_complexity < 0 || low_rate_complexity > 10) return false;
  if (dred < 0 || dred > kMaxDred) return false;
  if (dred != 0 && (!dred_bitrate_bps || !dred_min_bitrate_bps)) return false;
  return true;
}

}  // namespace webrtc
