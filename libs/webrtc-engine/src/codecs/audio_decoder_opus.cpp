#include "api/audio_codecs/opus/audio_decoder_opus.h"

#include <algorithm>
#include <cctype>

#include "codecs/opus_audio_decoder.h"
#include "codecs/text_compare.h"
#include "rtc_base/logging.h"

namespace webrtc {

using webrtc_engine::equalsIgnoringCase;

bool AudioDecoderOpus::Config::IsOk() const {
  const bool rateOk = sample_rate_hz == 8000 || sample_rate_hz == 12000 || sample_rate_hz == 16000 ||
                      sample_rate_hz == 24000 || sample_rate_hz == 48000;
  return rateOk && (num_channels == 1 || num_channels == 2);
}

std::optional<AudioDecoderOpus::Config> AudioDecoderOpus::SdpToConfig(const SdpAudioFormat& format) {
  if (!equalsIgnoringCase(format.name, "opus") || format.clockrate_hz != 48000 || format.num_channels != 2) {
    return std::nullopt;
  }
  Config config;
  config.num_channels = 1;
  if (const auto stereo = format.parameters.find("stereo"); stereo != format.parameters.end()) {
    if (stereo->second == "1") {
      config.num_channels = 2;
    } else if (stereo->second != "0") {
      RTC_LOG(LS_WARNING) << "opus: ignoring stereo=\"" << stereo->second << "\", decoding mono";
    }
  }
  return config;
}

void AudioDecoderOpus::AppendSupportedDecoders(std::vector<AudioCodecSpec>* specs) {
  if (!specs) return;
  AudioCodecInfo info(48000, 1, 64000, 6000, 510000);
  info.allow_comfort_noise = false;
  info.supports_network_adaption = true;
  specs->push_back({SdpAudioFormat("opus", 48000, 2, {{"minptime", "10"}, {"useinbandfec", "1"}}), info});
}

std::unique_ptr<AudioDecoder> AudioDecoderOpus::MakeAudioDecoder(Config config,
                                                                 std::optional<AudioCodecPairId> /*codec_pair_id*/,
                                                                 const FieldTrialsView* /*field_trials*/) {
  if (!config.IsOk()) return nullptr;
  return std::make_unique<codecs_detail::OpusAudioDecoder>(config.sample_rate_hz,
                                                           static_cast<std::size_t>(config.num_channels));
}

}  // namespace webrtc
