#pragma once

// A VideoEncoderFactory over a list of codec adapters, asked in order: the
// first adapter that offers the same codec as a requested format makes its
// encoder. An adapter provides static SupportedFormats(),
// CreateEncoder(format) and IsScalabilityModeSupported(mode).

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_encoder.h"
#include "api/video_codecs/video_encoder_factory.h"

namespace webrtc {

template <typename... Ts>
class VideoEncoderFactoryTemplate : public VideoEncoderFactory {
public:
  // Every adapter's formats in adapter order, a format dropped when an
  // earlier one is already the same codec.
  std::vector<SdpVideoFormat> GetSupportedFormats() const override {
    std::vector<SdpVideoFormat> formats;
    (appendFormats(Ts::SupportedFormats(), formats), ...);
    return formats;
  }

  std::unique_ptr<VideoEncoder> CreateVideoEncoder(const SdpVideoFormat& format) override {
    std::unique_ptr<VideoEncoder> encoder;
    (void)(((encoder = create<Ts>(format)) != nullptr) || ...);
    return encoder;
  }

  CodecSupport QueryCodecSupport(const SdpVideoFormat& format,
                                 std::optional<std::string> scalability_mode) const override {
    CodecSupport support;
    (void)(((support = query<Ts>(format, scalability_mode)).is_supported) || ...);
    return support;
  }

private:
  static bool inList(const SdpVideoFormat& format, const std::vector<SdpVideoFormat>& list) {
    return std::any_of(list.begin(), list.end(), [&](const SdpVideoFormat& other) { return format.IsSameCodec(other); });
  }

  static void appendFormats(const std::vector<SdpVideoFormat>& from, std::vector<SdpVideoFormat>& to) {
    for (const SdpVideoFormat& format : from) {
      if (!inList(format, to)) to.push_back(format);
    }
  }

  template <typename T>
  static std::unique_ptr<VideoEncoder> create(const SdpVideoFormat& format) {
    return inList(format, T::SupportedFormats()) ? T::CreateEncoder(format) : nullptr;
  }

  template <typename T>
  static CodecSupport query(const SdpVideoFormat& format, const std::optional<std::string>& scalabilityMode) {
    CodecSupport support;
    if (!inList(format, T::SupportedFormats())) return support;
    if (!scalabilityMode) {
      support.is_supported = true;
      return support;
    }
    const std::optional<ScalabilityMode> mode = ScalabilityModeFromString(*scalabilityMode);
    support.is_supported = mode && T::IsScalabilityModeSupported(*mode);
    return support;
  }
};

}  // namespace webrtc
