#include "codecs/software_video_decoder.h"

#include <chrono>

#include "rtc_base/logging.h"

namespace webrtc::codecs_detail {

bool SoftwareVideoDecoder::Configure(const Settings& settings) {
  if (m_open) closeCodec();
  m_open = openCodec(settings);
  m_settings = settings;
  m_awaitingKeyFrame = true;
  RTC_LOG_IF(LS_ERROR, !m_open) << implementationName() << ": the decoder could not be opened";
  return m_open;
}

int32_t SoftwareVideoDecoder::RegisterDecodeCompleteCallback(DecodedImageCallback* callback) {
  m_callback = callback;
  return WEBRTC_VIDEO_CODEC_OK;
}

int32_t SoftwareVideoDecoder::Release() {
  if (m_open) closeCodec();
  m_open = false;
  m_awaitingKeyFrame = true;
  return WEBRTC_VIDEO_CODEC_OK;
}

VideoDecoder::DecoderInfo SoftwareVideoDecoder::GetDecoderInfo() const {
  DecoderInfo info;
  info.implementation_name = implementationName();
  info.is_hardware_accelerated = false;
  return info;
}

int32_t SoftwareVideoDecoder::Decode(const EncodedImage& input_image, bool /*missing_frames*/,
                                     int64_t render_time_ms) {
  if (!m_open || !m_callback) return WEBRTC_VIDEO_CODEC_UNINITIALIZED;
  const uint8_t* data = input_image.data();
  const std::size_t size = input_image.size();
  if (!data || size == 0) return WEBRTC_VIDEO_CODEC_ERROR;

  // The bitstream decides; the image's own flag only when the codec cannot tell.
  const bool key = isKeyFrame(data, size).value_or(input_image._frameType == VideoFrameType::kVideoFrameKey);
  if (m_awaitingKeyFrame && !key) return WEBRTC_VIDEO_CODEC_ERROR;

  const auto started = std::chrono::steady_clock::now();
  Output output = decode(data, size);
  if (output.status != WEBRTC_VIDEO_CODEC_OK) {
    // A broken frame may have left the references broken too.
    m_awaitingKeyFrame = true;
    return output.status;
  }
  m_awaitingKeyFrame = false;
  if (!output.buffer) return WEBRTC_VIDEO_CODEC_OK;

  VideoFrame frame = VideoFrame::Builder()
                         .set_video_frame_buffer(output.buffer)
                         .set_timestamp_rtp(input_image.RtpTimestamp())
                         .set_timestamp_ms(render_time_ms)
                         .set_ntp_time_ms(input_image.ntp_time_ms_)
                         .set_rotation(input_image.rotation_)
                         .set_color_space(input_image.ColorSpace() ? std::optional<ColorSpace>(*input_image.ColorSpace())
                                                                   : output.colorSpace)
                         .set_packet_infos(input_image.PacketInfos())
                         .build();
  const auto decodeTimeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
  m_callback->Decoded(frame, static_cast<int32_t>(decodeTimeMs), output.qp);
  return WEBRTC_VIDEO_CODEC_OK;
}

}  // namespace webrtc::codecs_detail
