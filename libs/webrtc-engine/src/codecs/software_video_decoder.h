#pragma once

// What our software video decoders share: the callback, the wait for a key
// frame at the start and after every error, refusing empty input, and
// turning a decoded picture into a VideoFrame with the image's timing.
// Subclasses wrap one codec library. Lives on the thread that decodes.

#include <cstdint>
#include <optional>

#include "api/scoped_refptr.h"
#include "api/video/color_space.h"
#include "api/video/i420_buffer.h"
#include "api/video_codecs/video_decoder.h"

namespace webrtc::codecs_detail {

class SoftwareVideoDecoder : public VideoDecoder {
public:
  bool Configure(const Settings& settings) final;
  int32_t Decode(const EncodedImage& input_image, bool missing_frames, int64_t render_time_ms) final;
  int32_t RegisterDecodeCompleteCallback(DecodedImageCallback* callback) final;
  int32_t Release() final;
  DecoderInfo GetDecoderInfo() const final;
  const char* ImplementationName() const final { return implementationName(); }

protected:
  struct Output {
    int32_t status = WEBRTC_VIDEO_CODEC_OK;
    // Null when the codec had nothing to show for this input.
    rtc::scoped_refptr<I420Buffer> buffer;
    std::optional<uint8_t> qp;
    // What the bitstream says about colour, when it says anything.
    std::optional<ColorSpace> colorSpace;
  };

  virtual const char* implementationName() const = 0;
  // Opens the codec; false when it cannot.
  virtual bool openCodec(const Settings& settings) = 0;
  virtual void closeCodec() = 0;
  // Whether the bitstream starts a new sequence (decodes without earlier
  // frames); nullopt when the codec cannot tell.
  virtual std::optional<bool> isKeyFrame(const uint8_t* data, std::size_t size) const = 0;
  virtual Output decode(const uint8_t* data, std::size_t size) = 0;

private:
  DecodedImageCallback* m_callback = nullptr;
  bool m_open = false;
  bool m_awaitingKeyFrame = true;
  std::optional<Settings> m_settings;
};

}  // namespace webrtc::codecs_detail
