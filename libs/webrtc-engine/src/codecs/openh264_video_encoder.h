#pragma once

// H.264 constrained-baseline encoding through OpenH264 (Annex B output, up
// to three temporal layers). Owned by the send stream; lives on its encoder
// thread.

#include <cstdint>
#include <vector>

#include "codecs/software_video_encoder.h"
#include "modules/video_coding/codecs/h264/include/h264_globals.h"

class ISVCEncoder;

namespace webrtc::codecs_detail {

class OpenH264VideoEncoder final : public SoftwareVideoEncoder {
public:
  explicit OpenH264VideoEncoder(H264PacketizationMode packetizationMode)
      : SoftwareVideoEncoder(kVideoCodecH264), m_packetizationMode(packetizationMode) {}
  ~OpenH264VideoEncoder() override;

protected:
  const char* implementationName() const override { return "OpenH264"; }
  int openCodec(const VideoCodec& codec, const Settings& settings) override;
  void closeCodec() override;
  void applyRates(uint32_t bitrateBps, double framerateFps) override;
  int encode(const I420BufferInterface& frame, uint32_t rtpTimestamp, bool forceKeyFrame,
             std::vector<Output>& outputs) override;
  int temporalLayers() const override { return m_temporalLayers; }
  void fillCodecSpecific(const Output& output, CodecSpecificInfo& info) const override;

private:
  const H264PacketizationMode m_packetizationMode;
  ISVCEncoder* m_encoder = nullptr;
  int m_temporalLayers = 1;
};

}  // namespace webrtc::codecs_detail
