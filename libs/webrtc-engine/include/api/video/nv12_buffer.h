#pragma once

// An NV12 frame buffer that owns its two planes in one aligned block. Made
// with Create, written by whoever made it, then shared read-only through
// scoped_refptr (see VideoFrameBuffer).

#include <cstdint>
#include <memory>

#include "api/scoped_refptr.h"
#include "api/video/video_frame_buffer.h"

namespace webrtc {

class I420Buffer;

class NV12Buffer : public NV12BufferInterface {
public:
  // Strides default to the width and twice the chroma width. Null for a
  // size that is not positive or strides narrower than the planes.
  static rtc::scoped_refptr<NV12Buffer> Create(int width, int height);
  static rtc::scoped_refptr<NV12Buffer> Create(int width, int height, int stride_y, int stride_uv);
  static rtc::scoped_refptr<NV12Buffer> Copy(const I420BufferInterface& source);

  rtc::scoped_refptr<I420BufferInterface> ToI420() override;

  int width() const override { return m_width; }
  int height() const override { return m_height; }
  int StrideY() const override { return m_strideY; }
  int StrideUV() const override { return m_strideUV; }
  const uint8_t* DataY() const override { return m_data.get(); }
  const uint8_t* DataUV() const override { return m_data.get() + m_strideY * m_height; }

  uint8_t* MutableDataY() { return const_cast<uint8_t*>(DataY()); }
  uint8_t* MutableDataUV() { return const_cast<uint8_t*>(DataUV()); }

  // Zeroes every byte including the stride padding.
  void InitializeData();

  std::string storage_representation() const override { return "NV12Buffer"; }

protected:
  NV12Buffer(int width, int height, int stride_y, int stride_uv);
  ~NV12Buffer() override;

private:
  struct AlignedFree {
    void operator()(uint8_t* p) const;
  };

  const int m_width;
  const int m_height;
  const int m_strideY;
  const int m_strideUV;
  const std::unique_ptr<uint8_t, AlignedFree> m_data;
};

}  // namespace webrtc
