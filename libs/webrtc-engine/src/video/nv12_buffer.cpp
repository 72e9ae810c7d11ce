#include "api/video/nv12_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "api/make_ref_counted.h"
#include "api/video/i420_buffer.h"
#include "video/plane_scaler.h"

namespace webrtc {

namespace {

constexpr std::size_t kBufferAlignment = 64;

std::size_t dataSize(int height, int strideY, int strideUV) {
  return static_cast<std::size_t>(strideY) * static_cast<std::size_t>(height) +
         static_cast<std::size_t>(strideUV) * static_cast<std::size_t>((height + 1) / 2);
}

}  // namespace

void NV12Buffer::AlignedFree::operator()(uint8_t* p) const { std::free(p); }

NV12Buffer::NV12Buffer(int width, int height, int stride_y, int stride_uv)
    : m_width(width),
      m_height(height),
      m_strideY(stride_y),
      m_strideUV(stride_uv),
      m_data(static_cast<uint8_t*>(std::aligned_alloc(
          kBufferAlignment,
          std::max<std::size_t>((dataSize(height, stride_y, stride_uv) + kBufferAlignment - 1) / kBufferAlignment *
                                    kBufferAlignment,
                                kBufferAlignment)))) {}

NV12Buffer::~NV12Buffer() = default;

rtc::scoped_refptr<NV12Buffer> NV12Buffer::Create(int width, int height) {
  return Create(width, height, width, 2 * ((width + 1) / 2));
}

rtc::scoped_refptr<NV12Buffer> NV12Buffer::Create(int width, int height, int stride_y, int stride_uv) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || stride_y < width ||
      stride_uv < 2 * ((width + 1) / 2) || stride_y > 65536 || stride_uv > 65536) {
    return nullptr;
  }
  return rtc::make_ref_counted<NV12Buffer>(width, height, stride_y, stride_uv);
}

rtc::scoped_refptr<NV12Buffer> NV12Buffer::Copy(const I420BufferInterface& source) {
  rtc::scoped_refptr<NV12Buffer> buffer = Create(source.width(), source.height());
  if (!buffer) return nullptr;
  video_detail::copyPlane(source.DataY(), source.StrideY(), buffer->MutableDataY(), buffer->StrideY(), source.width(),
                          source.height());
  for (int y = 0; y < source.ChromaHeight(); ++y) {
    const uint8_t* u = source.DataU() + static_cast<std::ptrdiff_t>(y) * source.StrideU();
    const uint8_t* v = source.DataV() + static_cast<std::ptrdiff_t>(y) * source.StrideV();
    uint8_t* uv = buffer->MutableDataUV() + static_cast<std::ptrdiff_t>(y) * buffer->StrideUV();
    for (int x = 0; x < source.ChromaWidth(); ++x) {
      uv[2 * x] = u[x];
      uv[2 * x + 1] = v[x];
    }
  }
  return buffer;
}

rtc::scoped_refptr<I420BufferInterface> NV12Buffer::ToI420() {
  rtc::scoped_refptr<I420Buffer> buffer = I420Buffer::Create(m_width, m_height);
  if (!buffer) return nullptr;
  video_detail::copyPlane(DataY(), StrideY(), buffer->MutableDataY(), buffer->StrideY(), m_width, m_height);
  for (int y = 0; y < ChromaHeight(); ++y) {
    const uint8_t* uv = DataUV() + static_cast<std::ptrdiff_t>(y) * StrideUV();
    uint8_t* u = buffer->MutableDataU() + static_cast<std::ptrdiff_t>(y) * buffer->StrideU();
    uint8_t* v = buffer->MutableDataV() + static_cast<std::ptrdiff_t>(y) * buffer->StrideV();
    for (int x = 0; x < ChromaWidth(); ++x) {
      u[x] = uv[2 * x];
      v[x] = uv[2 * x + 1];
    }
  }
  return buffer;
}

void NV12Buffer::InitializeData() { std::memset(m_data.get(), 0, dataSize(m_height, m_strideY, m_strideUV)); }

}  // namespace webrtc
