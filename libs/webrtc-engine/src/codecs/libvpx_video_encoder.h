#pragma once

// VP8 or VP9 (profile 0) encoding through libvpx in real-time CBR mode,
// with up to three temporal layers. Owned by the send stream; lives on its
// encoder thread.

#include <cstdint>
#include <vector>

#include <vpx/vpx_encoder.h>
#include <vpx/vpx_image.h>

#include "codecs/software_video_encoder.h"

namespace webrtc::codecs_detail {

class LibvpxVideoEncoder final : public SoftwareVideoEncoder {
public:
  explicit LibvpxVideoEncoder(VideoCodecType type);
  ~LibvpxVideoEncoder() override;

protected:
  const char* implementationName() const override { return "libvpx"; }
  int openCodec(const VideoCodec& codec, const Settings& settings) override;
  void closeCodec() override;
  void applyRates(uint32_t bitrateBps, double framerateFps) override;
  int encode(const I420BufferInterface& frame, uint32_t rtpTimestamp, bool forceKeyFrame,
             std::vector<Output>& outputs) override;
  int temporalLayers() const override { return m_temporalLayers; }

private:
  bool isVp9() const { return m_type == kVideoCodecVP9; }
  void setLayerRates(uint32_t bitrateKbps);
  // Our own VP8 layer pattern: which layer frame `index` of the period is
  // in and which buffers it may reference and update.
  vpx_enc_frame_flags_t vp8LayerFlags(int index, int& layer, bool& sync, bool& nonReference) const;

  const VideoCodecType m_type;
  vpx_codec_ctx_t m_context{};
  vpx_codec_enc_cfg_t m_config{};
  vpx_image_t m_image{};
  bool m_initialized = false;
  int m_temporalLayers = 1;
  // Frames since the last key frame, for the layer pattern.
  uint64_t m_patternIndex = 0;
  int64_t m_pts = 0;
};

}  // namespace webrtc::codecs_detail
