#include "api/video/video_frame.h"

#include <algorithm>

namespace webrtc {

void VideoFrame::UpdateRect::Union(const UpdateRect& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    *this = other;
    return;
  }
  const int right = std::max(offset_x + width, other.offset_x + other.width);
  const int bottom = std::max(offset_y + height, other.offset_y + other.height);
  offset_x = std::min(offset_x, other.offset_x);
  offset_y = std::min(offset_y, other.offset_y);
  width = right - offset_x;
  height = bottom - offset_y;
}

void VideoFrame::UpdateRect::Intersect(const UpdateRect& other) {
  if (IsEmpty() || other.IsEmpty()) {
    MakeEmptyUpdate();
    return;
  }
  const int right = std::min(offset_x + width, other.offset_x + other.width);
  const int bottom = std::min(offset_y + height, other.offset_y + other.height);
  offset_x = std::max(offset_x, other.offset_x);
  offset_y = std::max(offset_y, other.offset_y);
  width = right - offset_x;
  height = bottom - offset_y;
  if (width <= 0 || height <= 0) MakeEmptyUpdate();
}

VideoFrame::VideoFrame(rtc::scoped_refptr<VideoFrameBuffer> buffer, uint16_t id, int64_t timestampUs,
                       uint32_t rtpTimestamp, int64_t ntpTimeMs, VideoRotation rotation,
                       std::optional<ColorSpace> colorSpace, std::optional<UpdateRect> updateRect,
                       RtpPacketInfos packetInfos)
    : m_buffer(std::move(buffer)),
      m_id(id),
      m_timestampUs(timestampUs),
      m_rtpTimestamp(rtpTimestamp),
      m_ntpTimeMs(ntpTimeMs),
      m_rotation(rotation),
      m_colorSpace(std::move(colorSpace)),
      m_updateRect(updateRect),
      m_packetInfos(std::move(packetInfos)) {}

VideoFrame VideoFrame::Builder::build() {
  return VideoFrame(m_buffer, m_id, m_timestampUs, m_rtpTimestamp, m_ntpTimeMs, m_rotation, m_colorSpace,
                    m_updateRect, m_packetInfos);
}

VideoFrame::Builder& VideoFrame::Builder::set_video_frame_buffer(const rtc::scoped_refptr<VideoFrameBuffer>& buffer) {
  m_buffer = buffer;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_timestamp_ms(int64_t timestamp_ms) {
  m_timestampUs = timestamp_ms * 1'000;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_timestamp_us(int64_t timestamp_us) {
  m_timestampUs = timestamp_us;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_timestamp_rtp(uint32_t timestamp_rtp) {
  m_rtpTimestamp = timestamp_rtp;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_ntp_time_ms(int64_t ntp_time_ms) {
  m_ntpTimeMs = ntp_time_ms;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_rotation(VideoRotation rotation) {
  m_rotation = rotation;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_color_space(const std::optional<ColorSpace>& color_space) {
  m_colorSpace = color_space;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_color_space(const ColorSpace* color_space) {
  m_colorSpace = color_space ? std::optional<ColorSpace>(*color_space) : std::nullopt;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_id(uint16_t id) {
  m_id = id;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_update_rect(const std::optional<UpdateRect>& update_rect) {
  m_updateRect = update_rect;
  return *this;
}

VideoFrame::Builder& VideoFrame::Builder::set_packet_infos(RtpPacketInfos packet_infos) {
  m_packetInfos = std::move(packet_infos);
  return *this;
}

}  // namespace webrtc
