#include "api/video/i420_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "api/make_ref_counted.h"
#include "video/plane_scaler.h"

namespace webrtc {

namespace {

constexpr std::size_t kBufferAlignment = 64;

std::size_t dataSize(int height, int strideY, int strideU, int strideV) {
  const std::size_t chromaHeight = static_cast<std::size_t>((height + 1) / 2);
  return static_cast<std::size_t>(strideY) * static_cast<std::size_t>(height) +
         (static_cast<std::size_t>(strideU) + static_cast<std::size_t>(strideV)) * chromaHeight;
}

uint8_t* allocateAligned(std::size_t size) {
  const std::size_t rounded = (size + kBufferAlignment - 1) / kBufferAlignment * kBufferAlignment;
  return static_cast<uint8_t*>(std::aligned_alloc(kBufferAlignment, std::max<std::size_t>(rounded, kBufferAlignment)));
}

bool validLayout(int width, int height, int strideY, int strideU, int strideV) {
  const int chromaWidth = (width + 1) / 2;
  // 16384 keeps every size computation far inside int.
  return width > 0 && height > 0 && width <= 16384 && height <= 16384 && strideY >= width &&
         strideU >= chromaWidth && strideV >= chromaWidth && strideY <= 65536 && strideU <= 65536 &&
         strideV <= 65536;
}

}  // namespace

void I420Buffer::AlignedFree::operator()(uint8_t* p) const { std::free(p); }

I420Buffer::I420Buffer(int width, int height, int stride_y, int stride_u, int stride_v)
    : m_width(width),
      m_height(height),
      m_strideY(stride_y),
      m_strideU(stride_u),
      m_strideV(stride_v),
      m_data(allocateAligned(dataSize(height, stride_y, stride_u, stride_v))) {}

I420Buffer::~I420Buffer() = default;

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height) {
  return Create(width, height, width, (width + 1) / 2, (width + 1) / 2);
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Create(int width, int height, int stride_y, int stride_u, int stride_v) {
  if (!validLayout(width, height, stride_y, stride_u, stride_v)) return nullptr;
  return rtc::make_ref_counted<I420Buffer>(width, height, stride_y, stride_u, stride_v);
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Copy(const I420BufferInterface& source) {
  return Copy(source.width(), source.height(), source.DataY(), source.StrideY(), source.DataU(), source.StrideU(),
              source.DataV(), source.StrideV());
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Copy(int width, int height, const uint8_t* data_y, int stride_y,
                                                const uint8_t* data_u, int stride_u, const uint8_t* data_v,
                                                int stride_v) {
  rtc::scoped_refptr<I420Buffer> buffer = Create(width, height);
  if (!buffer) return nullptr;
  const int chromaWidth = buffer->ChromaWidth();
  const int chromaHeight = buffer->ChromaHeight();
  video_detail::copyPlane(data_y, stride_y, buffer->MutableDataY(), buffer->StrideY(), width, height);
  video_detail::copyPlane(data_u, stride_u, buffer->MutableDataU(), buffer->StrideU(), chromaWidth, chromaHeight);
  video_detail::copyPlane(data_v, stride_v, buffer->MutableDataV(), buffer->StrideV(), chromaWidth, chromaHeight);
  return buffer;
}

rtc::scoped_refptr<I420Buffer> I420Buffer::Rotate(const I420BufferInterface& source, VideoRotation rotation) {
  if (rotation == kVideoRotation_0) return Copy(source);
  const bool swapsAxes = rotation == kVideoRotation_90 || rotation == kVideoRotation_270;
  rtc::scoped_refptr<I420Buffer> buffer =
      swapsAxes ? Create(source.height(), source.width()) : Create(source.width(), source.height());
  if (!buffer) return nullptr;
  const int degrees = static_cast<int>(rotation);
  video_detail::rotatePlane(source.DataY(), source.StrideY(), source.width(), source.height(), buffer->MutableDataY(),
                            buffer->StrideY(), degrees);
  video_detail::rotatePlane(source.DataU(), source.StrideU(), source.ChromaWidth(), source.ChromaHeight(),
                            buffer->MutableDataU(), buffer->StrideU(), degrees);
  video_detail::rotatePlane(source.DataV(), source.StrideV(), source.ChromaWidth(), source.ChromaHeight(),
                            buffer->MutableDataV(), buffer->StrideV(), degrees);
  return buffer;
}

void I420Buffer::SetBlack(I420Buffer* buffer) {
  if (!buffer) return;
  for (int y = 0; y < buffer->height(); ++y) {
    std::memset(buffer->MutableDataY() + static_cast<std::ptrdiff_t>(y) * buffer->StrideY(), 16,
                static_cast<std::size_t>(buffer->width()));
  }
  for (int y = 0; y < buffer->ChromaHeight(); ++y) {
    std::memset(buffer->MutableDataU() + static_cast<std::ptrdiff_t>(y) * buffer->StrideU(), 128,
                static_cast<std::size_t>(buffer->ChromaWidth()));
    std::memset(buffer->MutableDataV() + static_cast<std::ptrdiff_t>(y) * buffer->StrideV(), 128,
                static_cast<std::size_t>(buffer->ChromaWidth()));
  }
}

void I420Buffer::InitializeData() {
  std::memset(m_data.get(), 0, dataSize(m_height, m_strideY, m_strideU, m_strideV));
}

void I420Buffer::CropAndScaleFrom(const I420BufferInterface& source, int offset_x, int offset_y, int crop_width,
                                  int crop_height) {
  // Clamp the crop into the source, then round its origin down to even so
  // the chroma samples start on the luma pair they belong to.
  offset_x = std::clamp(offset_x, 0, source.width() - 1) & ~1;
  offset_y = std::clamp(offset_y, 0, source.height() - 1) & ~1;
  crop_width = std::clamp(crop_width, 1, source.width() - offset_x);
  crop_height = std::clamp(crop_height, 1, source.height() - offset_y);
  const int chromaOffsetX = offset_x / 2;
  const int chromaOffsetY = offset_y / 2;
  const int chromaCropWidth = std::min((crop_width + 1) / 2, source.ChromaWidth() - chromaOffsetX);
  const int chromaCropHeight = std::min((crop_height + 1) / 2, source.ChromaHeight() - chromaOffsetY);

  const uint8_t* y = source.DataY() + static_cast<std::ptrdiff_t>(offset_y) * source.StrideY() + offset_x;
  const uint8_t* u = source.DataU() + static_cast<std::ptrdiff_t>(chromaOffsetY) * source.StrideU() + chromaOffsetX;
  const uint8_t* v = source.DataV() + static_cast<std::ptrdiff_t>(chromaOffsetY) * source.StrideV() + chromaOffsetX;
  video_detail::scalePlane(y, source.StrideY(), crop_width, crop_height, MutableDataY(), StrideY(), width(), height());
  video_detail::scalePlane(u, source.StrideU(), chromaCropWidth, chromaCropHeight, MutableDataU(), StrideU(),
                           ChromaWidth(), ChromaHeight());
  video_detail::scalePlane(v, source.StrideV(), chromaCropWidth, chromaCropHeight, MutableDataV(), StrideV(),
                           ChromaWidth(), ChromaHeight());
}

void I420Buffer::CropAndScaleFrom(const I420BufferInterface& source) {
  // Largest crop of the source with this buffer's aspect ratio, centred.
  const int64_t sourceWidth = source.width();
  const int64_t sourceHeight = source.height();
  int cropWidth = source.width();
  int cropHeight = source.height();
  if (sourceWidth * height() > sourceHeight * width()) {
    cropWidth = static_cast<int>(sourceHeight * width() / height());
  } else {
    cropHeight = static_cast<int>(sourceWidth * height() / width());
  }
  CropAndScaleFrom(source, (source.width() - cropWidth) / 2, (source.height() - cropHeight) / 2, cropWidth,
                   cropHeight);
}

void I420Buffer::ScaleFrom(const I420BufferInterface& source) {
  CropAndScaleFrom(source, 0, 0, source.width(), source.height());
}

}  // namespace webrtc
