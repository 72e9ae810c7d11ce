#pragma once

// H.264 decoding of Annex B byte streams through OpenH264, with its error
// concealment off so a damaged frame is an error rather than a smeared
// picture. Owned by the receive stream; lives on its decoder thread.

#include "codecs/software_video_decoder.h"

class ISVCDecoder;

namespace webrtc::codecs_detail {

class OpenH264VideoDecoder final : public SoftwareVideoDecoder {
public:
  OpenH264VideoDecoder() = default;
  ~OpenH264VideoDecoder() override;

protected:
  const char* implementationName() const override { return "OpenH264"; }
  bool openCodec(const Settings& settings) override;
  void closeCodec() override;
  std::optional<bool> isKeyFrame(const uint8_t* data, std::size_t size) const override;
  Output decode(const uint8_t* data, std::size_t size) override;

private:
  ISVCDecoder* m_decoder = nullptr;
};

}  // namespace webrtc::codecs_detail
