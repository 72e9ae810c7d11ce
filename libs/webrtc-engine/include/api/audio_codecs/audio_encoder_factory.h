#pragma once

// Makes audio encoders for SDP formats and says which formats it offers.
// Shared by reference count between the media engine and its send
// streams; any thread.

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_codec_pair_id.h"
#include "api/audio_codecs/audio_encoder.h"
#include "api/audio_codecs/audio_format.h"
#include "api/ref_count.h"

namespace webrtc {

class AudioEncoderFactory : public rtc::RefCountInterface {
public:
  virtual std::vector<AudioCodecSpec> GetSupportedEncoders() = 0;
  // What an encoder of the format would do; empty when none can be made.
  virtual std::optional<AudioCodecInfo> QueryAudioEncoder(const SdpAudioFormat& format) = 0;
  // Null for a format no encoder is offered for.
  virtual std::unique_ptr<AudioEncoder> MakeAudioEncoder(int payload_type, const SdpAudioFormat& format,
                                                         std::optional<AudioCodecPairId> codec_pair_id) = 0;

protected:
  ~AudioEncoderFactory() override = default;
};

}  // namespace webrtc
