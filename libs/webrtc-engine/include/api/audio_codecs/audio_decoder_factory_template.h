#pragma once

// An AudioDecoderFactory over a list of codec entries (such as
// AudioDecoderOpus), each asked in turn: the first whose SdpToConfig
// accepts a format makes its decoder. An entry provides Config,
// SdpToConfig, AppendSupportedDecoders and MakeAudioDecoder(config, pair
// id, field trials).

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_decoder_factory.h"
#include "api/make_ref_counted.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class FieldTrialsView;

namespace audio_decoder_factory_template_impl {

template <typename... Ts>
class AudioDecoderFactoryT : public AudioDecoderFactory {
public:
  explicit AudioDecoderFactoryT(const FieldTrialsView* field_trials = nullptr) : m_fieldTrials(field_trials) {}

  std::vector<AudioCodecSpec> GetSupportedDecoders() override {
    std::vector<AudioCodecSpec> specs;
    (Ts::AppendSupportedDecoders(&specs), ...);
    return specs;
  }

  bool IsSupportedDecoder(const SdpAudioFormat& format) override {
    return (Ts::SdpToConfig(format).has_value() || ...);
  }

  std::unique_ptr<AudioDecoder> MakeAudioDecoder(const SdpAudioFormat& format,
                                                 std::optional<AudioCodecPairId> codec_pair_id) override {
    std::unique_ptr<AudioDecoder> decoder;
    (void)(((decoder = make<Ts>(format, codec_pair_id)) != nullptr) || ...);
    return decoder;
  }

private:
  template <typename T>
  std::unique_ptr<AudioDecoder> make(const SdpAudioFormat& format, std::optional<AudioCodecPairId> codec_pair_id) const {
    const auto config = T::SdpToConfig(format);
    if (!config) return nullptr;
    return T::MakeAudioDecoder(*config, codec_pair_id, m_fieldTrials);
  }

  const FieldTrialsView* m_fieldTrials;
};

}  // namespace audio_decoder_factory_template_impl

template <typename... Ts>
rtc::scoped_refptr<AudioDecoderFactory> CreateAudioDecoderFactory() {
  static_assert(sizeof...(Ts) >= 1, "a decoder factory needs at least one codec");
  return rtc::make_ref_counted<audio_decoder_factory_template_impl::AudioDecoderFactoryT<Ts...>>();
}

}  // namespace webrtc
