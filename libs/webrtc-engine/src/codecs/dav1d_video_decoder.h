#pragma once

// AV1 decoding through dav1d with one frame of delay at most. Owned by the
// receive stream; lives on its decoder thread (dav1d runs its own worker
// threads inside a decode call).

#include <dav1d/dav1d.h>

#include "codecs/software_video_decoder.h"

namespace webrtc::codecs_detail {

class Dav1dVideoDecoder final : public SoftwareVideoDecoder {
public:
  Dav1dVideoDecoder() = default;
  ~Dav1dVideoDecoder() override;

protected:
  const char* implementationName() const override { return "dav1d"; }
  bool openCodec(const Settings& settings) override;
  void closeCodec() override;
  std::optional<bool> isKeyFrame(const uint8_t* data, std::size_t size) const override;
  Output decode(const uint8_t* data, std::size_t size) override;

private:
  Dav1dContext* m_context = nullptr;
};

}  // namespace webrtc::codecs_detail
