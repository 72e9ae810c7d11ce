#pragma once

// What our software video encoders share: checking the settings, the
// callback, rates, key frames on the first frame and on request, pausing
// at a zero rate, restarting the codec when the input size changes, and
// wrapping each output in an EncodedImage with CodecSpecificInfo.
// Subclasses wrap one codec library. Lives on the thread that encodes.

#include <cstdint>
#include <optional>
#include <vector>

#include "api/video/i420_buffer.h"
#include "api/video_codecs/video_codec.h"
#include "api/video_codecs/video_encoder.h"

namespace webrtc::codecs_detail {

class SoftwareVideoEncoder : public VideoEncoder {
public:
  int InitEncode(const VideoCodec* codec_settings, const Settings& settings) final;
  int32_t RegisterEncodeCompleteCallback(EncodedImageCallback* callback) final;
  int32_t Release() final;
  int32_t Encode(const VideoFrame& frame, const std::vector<VideoFrameType>* frame_types) final;
  void SetRates(const RateControlParameters& parameters) final;
  EncoderInfo GetEncoderInfo() const final;

protected:
  // One encoded frame as the codec library returned it.
  struct Output {
    std::vector<uint8_t> bytes;
    bool key = false;
    int qp = -1;
    std::optional<int> temporalIndex;
    // Only references the base layer: a receiver may switch up here.
    bool layerSync = false;
    // Nothing references it: it may be dropped.
    bool nonReference = false;
    // The size coded, when the codec could not code the input's own.
    int width = 0;
    int height = 0;
  };

  explicit SoftwareVideoEncoder(VideoCodecType type) : m_type(type) {}

  virtual const char* implementationName() const = 0;
  // Opens the codec for `codec` (its size, rates in kbps and frame rate
  // already checked); a WEBRTC_VIDEO_CODEC_ code.
  virtual int openCodec(const VideoCodec& codec, const Settings& settings) = 0;
  virtual void closeCodec() = 0;
  // Target for all layers together, and the frame rate.
  virtual void applyRates(uint32_t bitrateBps, double framerateFps) = 0;
  // Encodes one frame of the opened size; appends what the codec produced
  // (nothing when it dropped the frame). A WEBRTC_VIDEO_CODEC_ code.
  virtual int encode(const I420BufferInterface& frame, uint32_t rtpTimestamp, bool forceKeyFrame,
                     std::vector<Output>& outputs) = 0;
  // Temporal layers actually configured (1 when none).
  virtual int temporalLayers() const { return 1; }
  virtual void fillCodecSpecific(const Output& output, CodecSpecificInfo& info) const;

  const VideoCodec& codec() const { return m_codec; }
  uint32_t targetBitrateBps() const { return m_targetBps; }
  double framerateFps() const { return m_framerate; }

private:
  int reopen(int width, int height);

  const VideoCodecType m_type;
  EncodedImageCallback* m_callback = nullptr;
  VideoCodec m_codec;
  std::optional<Settings> m_settings;
  bool m_open = false;
  bool m_keyFramePending = true;
  uint32_t m_targetBps = 0;
  double m_framerate = 30.0;
};

}  // namespace webrtc::codecs_detail
