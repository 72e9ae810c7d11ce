#pragma once

// Makes audio decoders for SDP formats and says which formats it decodes.
// Shared by reference count between the media engine and its receive
// streams; any thread.

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_codec_pair_id.h"
#include "api/audio_codecs/audio_decoder.h"
#include "api/audio_codecs/audio_format.h"
#include "api/ref_count.h"

namespace webrtc {

class AudioDecoderFactory : public rtc::RefCountInterface {
public:
  virtual std::vector<AudioCodecSpec> GetSupportedDecoders() = 0;
  virtual bool IsSupportedDecoder(const SdpAudioFormat& format) = 0;
  // Null for a format no decoder is offered for.
  virtual std::unique_ptr<AudioDecoder> MakeAudioDecoder(const SdpAudioFormat& format,
                                                         std::optional<AudioCodecPairId> codec_pair_id) = 0;

protected:
  ~AudioDecoderFactory() override = default;
};

}  // namespace webrtc
