#pragma once

// AV1 encoding through libaom in real-time CBR mode, one layer. Owned by
// the send stream; lives on its encoder thread.

#include <cstdint>
#include <vector>

#include <aom/aom_encoder.h>
#include <aom/aom_image.h>

#include "codecs/software_video_encoder.h"

namespace webrtc::codecs_detail {

class LibaomAv1Encoder final : public SoftwareVideoEncoder {
public:
  LibaomAv1Encoder() : SoftwareVideoEncoder(kVideoCodecAV1) {}
  ~LibaomAv1Encoder() override;

protected:
  const char* implementationName() const override { return "libaom"; }
  int openCodec(const VideoCodec& codec, const Settings& settings) override;
  void closeCodec() override;
  void applyRates(uint32_t bitrateBps, double framerateFps) override;
  int encode(const I420BufferInterface& frame, uint32_t rtpTimestamp, bool forceKeyFrame,
             std::vector<Output>& outputs) override;

private:
  aom_codec_ctx_t m_context{};
  aom_codec_enc_cfg_t m_config{};
  aom_image_t m_image{};
  bool m_initialized = false;
  int64_t m_pts = 0;
};

}  // namespace webrtc::codecs_detail
