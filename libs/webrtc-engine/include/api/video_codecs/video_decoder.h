#pragma once

// The video decoder interface: configured once, fed encoded frames in
// order, it hands each decoded frame to the registered
// DecodedImageCallback. A decoder belongs to the thread or task queue that
// calls it and calls the callback from inside Decode on that thread. Bad
// input yields an error code, never a crash; after an error a decoder waits
// for the next key frame.

#include <cstdint>
#include <optional>
#include <string>

#include "api/video/encoded_image.h"
#include "api/video/render_resolution.h"
#include "api/video/video_codec_type.h"
#include "api/video/video_frame.h"
#include "modules/video_coding/include/video_error_codes.h"

namespace webrtc {

// Receives decoded frames; owned by whoever registers it, which keeps it
// alive until the decoder is released. Implement at least the first
// overload: the others forward to it by default.
class DecodedImageCallback {
public:
  virtual ~DecodedImageCallback() = default;

  virtual int32_t Decoded(VideoFrame& decodedImage) = 0;
  // decode_time_ms is -1 when unknown.
  virtual int32_t Decoded(VideoFrame& decodedImage, int64_t /*decode_time_ms*/) { return Decoded(decodedImage); }
  virtual void Decoded(VideoFrame& decodedImage, std::optional<int32_t> decode_time_ms, std::optional<uint8_t> /*qp*/) {
    Decoded(decodedImage, decode_time_ms.value_or(-1));
  }
};

class VideoDecoder {
public:
  struct DecoderInfo {
    std::string ToString() const;
    friend bool operator==(const DecoderInfo&, const DecoderInfo&) = default;

    std::string implementation_name = "unknown";
    bool is_hardware_accelerated = false;
  };

  class Settings {
  public:
    Settings() = default;

    // How many decoded frames may be held at once; unset leaves it to the decoder.
    std::optional<int> buffer_pool_size() const { return m_bufferPoolSize; }
    void set_buffer_pool_size(std::optional<int> value) { m_bufferPoolSize = value; }

    // The largest frame expected, a sizing hint.
    RenderResolution max_render_resolution() const { return m_maxRenderResolution; }
    void set_max_render_resolution(RenderResolution value) { m_maxRenderResolution = value; }

    int number_of_cores() const { return m_numberOfCores; }
    void set_number_of_cores(int value) { m_numberOfCores = value; }

    VideoCodecType codec_type() const { return m_codecType; }
    void set_codec_type(VideoCodecType value) { m_codecType = value; }

  private:
    std::optional<int> m_bufferPoolSize;
    RenderResolution m_maxRenderResolution;
    int m_numberOfCores = 1;
    VideoCodecType m_codecType = kVideoCodecGeneric;
  };

  virtual ~VideoDecoder() = default;

  // Prepares the decoder; false when it cannot work with these settings.
  virtual bool Configure(const Settings& settings) = 0;

  // WEBRTC_VIDEO_CODEC_OK when the frame was decoded (the callback has been
  // called), WEBRTC_VIDEO_CODEC_ERROR for a frame that cannot be decoded
  // (malformed, or a delta frame while a key frame is awaited),
  // UNINITIALIZED before Configure or without a callback.
  virtual int32_t Decode(const EncodedImage& input_image, bool missing_frames, int64_t render_time_ms) = 0;
  virtual int32_t Decode(const EncodedImage& input_image, int64_t render_time_ms) {
    return Decode(input_image, false, render_time_ms);
  }

  virtual int32_t RegisterDecodeCompleteCallback(DecodedImageCallback* callback) = 0;
  virtual int32_t Release() = 0;

  virtual DecoderInfo GetDecoderInfo() const;
  // Kept for old callers; the base answers "unknown" whatever the decoder is.
  virtual const char* ImplementationName() const;
};

}  // namespace webrtc
