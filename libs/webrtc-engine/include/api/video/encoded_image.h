#pragma once

// An encoded video frame: the bitstream an encoder produced (or the media
// path received) and what is known about it. The bytes live in a shared,
// reference-counted buffer so the image itself copies cheaply. Plain value;
// any thread, but a buffer must not be written once it has been handed on.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "api/ref_count.h"
#include "api/rtp_packet_infos.h"
#include "api/scoped_refptr.h"
#include "api/video/color_space.h"
#include "api/video/video_frame_type.h"
#include "api/video/video_rotation.h"

namespace webrtc {

// The bytes of an encoded image.
class EncodedImageBufferInterface : public rtc::RefCountInterface {
public:
  virtual const uint8_t* data() const = 0;
  // Writable only while the buffer has a single owner.
  virtual uint8_t* data() = 0;
  virtual std::size_t size() const = 0;

protected:
  ~EncodedImageBufferInterface() override = default;
};

// The plain heap-backed EncodedImageBufferInterface.
class EncodedImageBuffer : public EncodedImageBufferInterface {
public:
  static rtc::scoped_refptr<EncodedImageBuffer> Create() { return Create(0); }
  static rtc::scoped_refptr<EncodedImageBuffer> Create(std::size_t size);
  static rtc::scoped_refptr<EncodedImageBuffer> Create(const uint8_t* data, std::size_t size);

  const uint8_t* data() const override { return m_data; }
  uint8_t* data() override { return m_data; }
  std::size_t size() const override { return m_size; }
  // Grows or shrinks, keeping the first min(old, new) bytes.
  void Realloc(std::size_t size);

protected:
  explicit EncodedImageBuffer(std::size_t size);
  EncodedImageBuffer(const uint8_t* data, std::size_t size);
  ~EncodedImageBuffer() override;

private:
  std::size_t m_size = 0;
  uint8_t* m_data = nullptr;
};

class EncodedImage {
public:
  EncodedImage() = default;

  // The 90 kHz RTP timestamp of the frame.
  uint32_t RtpTimestamp() const { return m_rtpTimestamp; }
  void SetRtpTimestamp(uint32_t value) { m_rtpTimestamp = value; }
  uint32_t Timestamp() const { return m_rtpTimestamp; }
  void SetTimestamp(uint32_t value) { m_rtpTimestamp = value; }

  std::optional<int> SpatialIndex() const { return m_spatialIndex; }
  void SetSpatialIndex(std::optional<int> value) { m_spatialIndex = value; }
  std::optional<int> TemporalIndex() const { return m_temporalIndex; }
  void SetTemporalIndex(std::optional<int> value) { m_temporalIndex = value; }

  const webrtc::ColorSpace* ColorSpace() const { return m_colorSpace ? &*m_colorSpace : nullptr; }
  void SetColorSpace(const std::optional<webrtc::ColorSpace>& value) { m_colorSpace = value; }

  const RtpPacketInfos& PacketInfos() const { return m_packetInfos; }
  void SetPacketInfos(RtpPacketInfos value) { m_packetInfos = std::move(value); }

  void SetEncodedData(rtc::scoped_refptr<EncodedImageBufferInterface> buffer) {
    m_buffer = std::move(buffer);
    m_size = m_buffer ? m_buffer->size() : 0;
  }
  rtc::scoped_refptr<EncodedImageBufferInterface> GetEncodedData() const { return m_buffer; }
  void ClearEncodedData() {
    m_buffer = nullptr;
    m_size = 0;
  }

  const uint8_t* data() const { return m_buffer ? m_buffer->data() : nullptr; }
  std::size_t size() const { return m_size; }
  // Uses only the first `size` bytes of the buffer (never more than it holds).
  void set_size(std::size_t size) { m_size = m_buffer && size > m_buffer->size() ? m_buffer->size() : size; }
  std::size_t capacity() const { return m_buffer ? m_buffer->size() : 0; }

  VideoFrameType FrameType() const { return _frameType; }
  bool IsKey() const { return _frameType == VideoFrameType::kVideoFrameKey; }

  uint32_t _encodedWidth = 0;
  uint32_t _encodedHeight = 0;
  int64_t ntp_time_ms_ = 0;
  int64_t capture_time_ms_ = 0;
  VideoFrameType _frameType = VideoFrameType::kVideoFrameDelta;
  VideoRotation rotation_ = kVideoRotation_0;
  // Quantiser of the frame on the codec's own scale; -1 when unknown.
  int qp_ = -1;

private:
  rtc::scoped_refptr<EncodedImageBufferInterface> m_buffer;
  std::size_t m_size = 0;
  uint32_t m_rtpTimestamp = 0;
  std::optional<int> m_spatialIndex;
  std::optional<int> m_temporalIndex;
  std::optional<webrtc::ColorSpace> m_colorSpace;
  RtpPacketInfos m_packetInfos;
};

}  // namespace webrtc
