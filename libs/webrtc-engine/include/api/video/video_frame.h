#pragma once

// One video frame as it travels from a source to an encoder, or from a
// decoder to the track sinks: a shared pixel buffer plus its timing,
// rotation, colour description and the RTP packets it came from. Copying is
// cheap (the buffer is shared). Plain value; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/rtp_packet_infos.h"
#include "api/scoped_refptr.h"
#include "api/video/color_space.h"
#include "api/video/video_frame_buffer.h"
#include "api/video/video_rotation.h"

namespace webrtc {

class VideoFrame {
public:
  static constexpr uint16_t kNotSetId = 0;

  // The part of the frame that changed since the previous one.
  struct UpdateRect {
    int offset_x = 0;
    int offset_y = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width == 0 && height == 0; }
    // Grows this rectangle to also cover `other`.
    void Union(const UpdateRect& other);
    // Shrinks this rectangle to its part inside `other`.
    void Intersect(const UpdateRect& other);
    void MakeEmptyUpdate() { *this = UpdateRect{}; }

    friend bool operator==(const UpdateRect&, const UpdateRect&) = default;
  };

  class Builder {
  public:
    Builder() = default;

    VideoFrame build();

    Builder& set_video_frame_buffer(const rtc::scoped_refptr<VideoFrameBuffer>& buffer);
    Builder& set_timestamp_ms(int64_t timestamp_ms);
    Builder& set_timestamp_us(int64_t timestamp_us);
    Builder& set_timestamp_rtp(uint32_t timestamp_rtp);
    Builder& set_rtp_timestamp(uint32_t rtp_timestamp) { return set_timestamp_rtp(rtp_timestamp); }
    Builder& set_ntp_time_ms(int64_t ntp_time_ms);
    Builder& set_rotation(VideoRotation rotation);
    Builder& set_color_space(const std::optional<ColorSpace>& color_space);
    Builder& set_color_space(const ColorSpace* color_space);
    Builder& set_id(uint16_t id);
    Builder& set_update_rect(const std::optional<UpdateRect>& update_rect);
    Builder& set_packet_infos(RtpPacketInfos packet_infos);

  private:
    rtc::scoped_refptr<VideoFrameBuffer> m_buffer;
    uint16_t m_id = kNotSetId;
    int64_t m_timestampUs = 0;
    uint32_t m_rtpTimestamp = 0;
    int64_t m_ntpTimeMs = 0;
    VideoRotation m_rotation = kVideoRotation_0;
    std::optional<ColorSpace> m_colorSpace;
    std::optional<UpdateRect> m_updateRect;
    RtpPacketInfos m_packetInfos;
  };

  VideoFrame() = default;

  int width() const { return m_buffer ? m_buffer->width() : 0; }
  int height() const { return m_buffer ? m_buffer->height() : 0; }
  // Number of pixels.
  uint32_t size() const { return static_cast<uint32_t>(width()) * static_cast<uint32_t>(height()); }

  uint16_t id() const { return m_id; }
  void set_id(uint16_t id) { m_id = id; }

  // Capture or render time on the local monotonic clock.
  int64_t timestamp_us() const { return m_timestampUs; }
  void set_timestamp_us(int64_t value) { m_timestampUs = value; }
  int64_t render_time_ms() const { return m_timestampUs / 1'000; }

  // The 90 kHz RTP timestamp.
  uint32_t timestamp() const { return m_rtpTimestamp; }
  void set_timestamp(uint32_t value) { m_rtpTimestamp = value; }
  uint32_t rtp_timestamp() const { return m_rtpTimestamp; }
  void set_rtp_timestamp(uint32_t value) { m_rtpTimestamp = value; }

  int64_t ntp_time_ms() const { return m_ntpTimeMs; }
  void set_ntp_time_ms(int64_t value) { m_ntpTimeMs = value; }

  VideoRotation rotation() const { return m_rotation; }
  void set_rotation(VideoRotation value) { m_rotation = value; }

  const std::optional<ColorSpace>& color_space() const { return m_colorSpace; }
  void set_color_space(const std::optional<ColorSpace>& value) { m_colorSpace = value; }

  const RtpPacketInfos& packet_infos() const { return m_packetInfos; }
  void set_packet_infos(RtpPacketInfos value) { m_packetInfos = std::move(value); }

  // May be null for a frame that carries no pixels.
  rtc::scoped_refptr<VideoFrameBuffer> video_frame_buffer() const { return m_buffer; }
  void set_video_frame_buffer(const rtc::scoped_refptr<VideoFrameBuffer>& buffer) { m_buffer = buffer; }

  bool has_update_rect() const { return m_updateRect.has_value(); }
  // The whole frame when no rectangle was set.
  UpdateRect update_rect() const { return m_updateRect.value_or(UpdateRect{0, 0, width(), height()}); }
  void set_update_rect(const UpdateRect& value) { m_updateRect = value; }
  void clear_update_rect() { m_updateRect.reset(); }

  bool is_texture() const { return m_buffer && m_buffer->type() == VideoFrameBuffer::Type::kNative; }

private:
  VideoFrame(rtc::scoped_refptr<VideoFrameBuffer> buffer, uint16_t id, int64_t timestampUs, uint32_t rtpTimestamp,
             int64_t ntpTimeMs, VideoRotation rotation, std::optional<ColorSpace> colorSpace,
             std::optional<UpdateRect> updateRect, RtpPacketInfos packetInfos);

  rtc::scoped_refptr<VideoFrameBuffer> m_buffer;
  uint16_t m_id = kNotSetId;
  int64_t m_timestampUs = 0;
  uint32_t m_rtpTimestamp = 0;
  int64_t m_ntpTimeMs = 0;
  VideoRotation m_rotation = kVideoRotation_0;
  std::optional<ColorSpace> m_colorSpace;
  std::optional<UpdateRect> m_updateRect;
  RtpPacketInfos m_packetInfos;
};

}  // namespace webrtc
