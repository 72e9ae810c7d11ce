#pragma once

// A VideoDecoderFactory over a list of codec adapters, asked in order: the
// first adapter that offers the same codec as a requested format makes its
// decoder. An adapter provides static SupportedFormats() and
// CreateDecoder(format).

#include <algorithm>
#include <memory>
#include <vector>

#include "api/video_codecs/sdp_video_format.h"
#include "api/video_codecs/video_decoder.h"
#include "api/video_codecs/video_decoder_factory.h"

namespace webrtc {

template <typename... Ts>
class VideoDecoderFactoryTemplate : public VideoDecoderFactory {
public:
  // Every adapter's formats in adapter order, a format dropped when an
  // earlier one is already the same codec.
  std::vector<SdpVideoFormat> GetSupportedFormats() const override {
    std::vector<SdpVideoFormat> formats;
    (appendFormats(Ts::SupportedFormats(), formats), ...);
    return formats;
  }

  std::unique_ptr<VideoDecoder> CreateVideoDecoder(const SdpVideoFormat& format) override {
    std::unique_ptr<VideoDecoder> decoder;
    (void)(((decoder = create<Ts>(format)) != nullptr) || ...);
    return decoder;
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
  static std::unique_ptr<VideoDecoder> create(const SdpVideoFormat& format) {
    return inList(format, T::SupportedFormats()) ? T::CreateDecoder(format) : nullptr;
  }
};

}  // namespace webrtc
