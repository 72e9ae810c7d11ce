#pragma once

// VP8 or VP9 decoding through libvpx. Owned by the receive stream; lives on
// its decoder thread.

#include <vpx/vpx_decoder.h>

#include "codecs/software_video_decoder.h"

namespace webrtc::codecs_detail {

class LibvpxVideoDecoder final : public SoftwareVideoDecoder {
public:
  explicit LibvpxVideoDecoder(VideoCodecType type) : m_type(type) {}
  ~LibvpxVideoDecoder() override;

protected:
  const char* implementationName() const override { return "libvpx"; }
  bool openCodec(const Settings& settings) override;
  void closeCodec() override;
  std::optional<bool> isKeyFrame(const uint8_t* data, std::size_t size) const override;
  Output decode(const uint8_t* data, std::size_t size) override;

private:
  bool initContext();
  // libvpx may keep state from a broken frame that spoils the next key
  // frame; a fresh context costs little next to a lost key frame.
  Output failAndReset();

  const VideoCodecType m_type;
  unsigned m_threads = 1;
  vpx_codec_ctx_t m_context{};
  bool m_initialized = false;
};

}  // namespace webrtc::codecs_detail
