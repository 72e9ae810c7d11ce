#pragma once

// An AudioEncoderFactory over a list of codec entries (such as
// AudioEncoderOpus), each asked in turn: the first whose SdpToConfig
// accepts a format makes its encoder. An entry provides Config,
// SdpToConfig, AppendSupportedEncoders, QueryAudioEncoder and
// MakeAudioEncoder(config, payload_type, pair id, field trials).

#include <memory>
#include <optional>
#include <vector>

#include "api/audio_codecs/audio_encoder_factory.h"
#include "api/make_ref_counted.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class FieldTrialsView;

namespace audio_encoder_factory_template_impl {

template <typename... Ts>
class AudioEncoderFactoryT : public AudioEncoderFactory {
public:
  explicit AudioEncoderFactoryT(const FieldTrialsView* field_trials = nullptr) : m_fieldTrials(field_trials) {}

  std::vector<AudioCodecSpec> GetSupportedEncoders() override {
    std::vector<AudioCodecSpec> specs;
    (Ts::AppendSupportedEncoders(&specs), ...);
    return specs;
  }

  std::optional<AudioCodecInfo> QueryAudioEncoder(const SdpAudioFormat& format) override {
    std::optional<AudioCodecInfo> info;
    (void)(((info = query<Ts>(format)).has_value()) || ...);
    return info;
  }

  std::unique_ptr<AudioEncoder> MakeAudioEncoder(int payload_type, const SdpAudioFormat& format,
                                                 std::optional<AudioCodecPairId> codec_pair_id) override {
    std::unique_ptr<AudioEncoder> encoder;
    (void)(((encoder = make<Ts>(payload_type, format, codec_pair_id)) != nullptr) || ...);
    return encoder;
  }

private:
  template <typename T>
  static std::optional<AudioCodecInfo> query(const SdpAudioFormat& format) {
    const auto config = T::SdpToConfig(format);
    if (!config) return std::nullopt;
    return T::QueryAudioEncoder(*config);
  }

  template <typename T>
  std::unique_ptr<AudioEncoder> make(int payload_type, const SdpAudioFormat& format,
                                     std::optional<AudioCodecPairId> codec_pair_id) const {
    const auto config = T::SdpToConfig(format);
    if (!config) return nullptr;
    return T::MakeAudioEncoder(*config, payload_type, codec_pair_id, m_fieldTrials);
  }

  const FieldTrialsView* m_fieldTrials;
};

}  // namespace audio_encoder_factory_template_impl

template <typename... Ts>
rtc::scoped_refptr<AudioEncoderFactory> CreateAudioEncoderFactory() {
  static_assert(sizeof...(Ts) >= 1, "an encoder factory needs at least one codec");
  return rtc::make_ref_counted<audio_encoder_factory_template_impl::AudioEncoderFactoryT<Ts...>>();
}

}  // namespace webrtc
