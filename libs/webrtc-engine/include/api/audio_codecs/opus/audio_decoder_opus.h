#pragma once

// The Opus decoder as a codec factory entry: which format it offers, how a
// negotiated SDP format becomes a Config, and making the decoder.
// Stateless; any thread.

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_codec_pair_id.h"
#include "api/audio_codecs/audio_decoder.h"
#include "api/audio_codecs/audio_format.h"

namespace webrtc {

class FieldTrialsView;

struct AudioDecoderOpus {
  struct Config {
    // 8, 12, 16, 24 or 48 kHz and one or two channels.
    bool IsOk() const;

    int sample_rate_hz = 48000;
    int num_channels = 1;
  };

  // "opus"/48000/2; two output channels when "stereo" is "1". Empty for
  // any other format.
  static std::optional<Config> SdpToConfig(const SdpAudioFormat& format);
  static void AppendSupportedDecoders(std::vector<AudioCodecSpec>* specs);
  // Null for a config that is not IsOk().
  static std::unique_ptr<AudioDecoder> MakeAudioDecoder(Config config,
                                                        std::optional<AudioCodecPairId> codec_pair_id = std::nullopt,
                                                        const FieldTrialsView* field_trials = nullptr);
};

}  // namespace webrtc
