#pragma once

// An I420 frame buffer that owns its planes in one 64-byte aligned block.
// Made with Create, written by whoever made it, then shared read-only
// through scoped_refptr (see VideoFrameBuffer).

#include <cstdint>
#include <memory>

#include "api/scoped_refptr.h"
#include "api/video/video_frame_buffer.h"
#include "api/video/video_rotation.h"

namespace webrtc {

class I420Buffer : public I420BufferInterface {
public:
  // Strides default to the width and the chroma width. Null for a size that
  // is not positive or strides narrower than the planes.
  static rtc::scoped_refptr<I420Buffer> Create(int width, int height);
  static rtc::scoped_refptr<I420Buffer> Create(int width, int height, int stride_y, int stride_u, int stride_v);

  static rtc::scoped_refptr<I420Buffer> Copy(const I420BufferInterface& source);
  static rtc::scoped_refptr<I420Buffer> Copy(int width, int height, const uint8_t* data_y, int stride_y,
                                             const uint8_t* data_u, int stride_u, const uint8_t* data_v,
                                             int stride_v);

  // A copy turned clockwise by `rotation` (90 and 270 swap width and height).
  static rtc::scoped_refptr<I420Buffer> Rotate(const I420BufferInterface& source, VideoRotation rotation);

  // Black in limited range: Y 16, U and V 128.
  static void SetBlack(I420Buffer* buffer);

  // Zeroes every byte including the stride padding, so encoders reading
  // past the visible width see defined memory.
  void InitializeData();

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  const uint8_t* DataY() const override { return m_data.get(); }
  const uint8_t* DataU() const override { return m_data.get() + m_strideY * m_height; }
  const uint8_t* DataV() const override {
    return m_data.get() + m_strideY * m_height + m_strideU * ((m_height + 1) / 2);
  }
  int StrideY() const override { return m_strideY; }
  int StrideU() const override { return m_strideU; }
  int StrideV() const override { return m_strideV; }

  uint8_t* MutableDataY() { return const_cast<uint8_t*>(DataY()); }
  uint8_t* MutableDataU() { return const_cast<uint8_t*>(DataU()); }
  uint8_t* MutableDataV() { return const_cast<uint8_t*>(DataV()); }

  // Fills this buffer, at its own size, from the crop
  // (offset_x, offset_y, crop_width, crop_height) of `source`; the crop is
  // clamped to the source and its offset rounded down to even so the
  // chroma planes line up.
  void CropAndScaleFrom(const I420BufferInterface& source, int offset_x, int offset_y, int crop_width,
                        int crop_height);
  // The centred crop of `source` that has this buffer's aspect ratio.
  void CropAndScaleFrom(const I420BufferInterface& source);
  // All of `source`, stretched to this buffer's size.
  void ScaleFrom(const I420BufferInterface& source);

  std::string storage_representation() const override { return "I420Buffer"; }

protected:
  I420Buffer(int width, int height, int stride_y, int stride_u, int stride_v);
  ~I420Buffer() override;

private:
  struct AlignedFree {
    void operator()(uint8_t* p) const;
  };

  const int m_width;
  const int m_height;
  const int m_strideY;
  const int m_strideU;
  const int m_strideV;
  const std::unique_ptr<uint8_t, AlignedFree> m_data;
};

}  // namespace webrtc
