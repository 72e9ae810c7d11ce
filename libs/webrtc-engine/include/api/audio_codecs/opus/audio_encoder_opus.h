#pragma once

// The Opus encoder as a codec factory entry: which format it offers, how a
// negotiated SDP format becomes an AudioEncoderOpusConfig, and making the
// encoder. Stateless; any thread.

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_codec_pair_id.h"
#include "api/audio_codecs/audio_encoder.h"
#include "api/audio_codecs/audio_format.h"
#include "api/audio_codecs/opus/audio_encoder_opus_config.h"

namespace webrtc {

class FieldTrialsView;

struct AudioEncoderOpus {
  using Config = AudioEncoderOpusConfig;

  // "opus"/48000/2 with "stereo", "useinbandfec", "usedtx",
  // "maxaveragebitrate", "maxplaybackrate", "ptime", "minptime", "maxptime",
  // "cbr" and "dred" read from the fmtp parameters; a malformed value is
  // ignored. Empty for any other format.
  static std::optional<AudioEncoderOpusConfig> SdpToConfig(const SdpAudioFormat& format);
  static void AppendSupportedEncoders(std::vector<AudioCodecSpec>* specs);
  static AudioCodecInfo QueryAudioEncoder(const AudioEncoderOpusConfig& config);
  // Null for a config that is not IsOk().
  static std::unique_ptr<AudioEncoder> MakeAudioEncoder(const AudioEncoderOpusConfig& config, int payload_type,
                                                        std::optional<AudioCodecPairId> codec_pair_id = std::nullopt,
                                                        const FieldTrialsView* field_trials = nullptr);

  // Whether this libopus can do deep redundancy (DRED); a requested "dred"
  // is otherwise kept in the config and ignored by the encoder.
  static bool IsDredAvailable();
};

}  // namespace webrtc
