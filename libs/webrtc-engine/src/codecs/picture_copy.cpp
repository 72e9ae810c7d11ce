#include "codecs/picture_copy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "video/plane_scaler.h"

namespace webrtc::codecs_detail {

namespace {

// One plane as 8-bit samples: the plane itself when it already is, else a
// shifted-down copy kept in `storage`.
const uint8_t* eightBitPlane(const uint8_t* plane, int stride, int width, int height, int bitDepth,
                             std::vector<uint8_t>& storage, int& eightBitStride) {
  if (bitDepth <= 8) {
    eightBitStride = stride;
    return plane;
  }
  storage.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const int shift = bitDepth - 8;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = plane + static_cast<std::ptrdiff_t>(y) * stride;
    uint8_t* out = storage.data() + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      uint16_t sample = 0;
      std::memcpy(&sample, row + 2 * x, sizeof(sample));
      out[x] = static_cast<uint8_t>(std::min(sample >> shift, 255));
    }
  }
  eightBitStride = width;
  return storage.data();
}

void fillPlane(uint8_t* plane, int stride, int width, int height, uint8_t value) {
  for (int y = 0; y < height; ++y) std::memset(plane + static_cast<std::ptrdiff_t>(y) * stride, value, width);
}

}  // namespace

rtc::scoped_refptr<I420Buffer> copyToI420(const DecodedPicture& picture) {
  if (!picture.planes[0]) return nullptr;
  rtc::scoped_refptr<I420Buffer> buffer = I420Buffer::Create(picture.width, picture.height);
  if (!buffer) return nullptr;

  std::vector<uint8_t> storage;
  int stride = 0;
  const uint8_t* luma =
      eightBitPlane(picture.planes[0], picture.strides[0], picture.width, picture.height, picture.bitDepth, storage,
                    stride);
  video_detail::copyPlane(luma, stride, buffer->MutableDataY(), buffer->StrideY(), picture.width, picture.height);

  uint8_t* chromaOut[2] = {buffer->MutableDataU(), buffer->MutableDataV()};
  const int chromaOutStride[2] = {buffer->StrideU(), buffer->StrideV()};
  const int sourceChromaWidth = (picture.width + (1 << picture.chromaShiftX) - 1) >> picture.chromaShiftX;
  const int sourceChromaHeight = (picture.height + (1 << picture.chromaShiftY) - 1) >> picture.chromaShiftY;
  for (int plane = 0; plane < 2; ++plane) {
    if (!picture.planes[plane + 1]) {
      fillPlane(chromaOut[plane], chromaOutStride[plane], buffer->ChromaWidth(), buffer->ChromaHeight(), 128);
      continue;
    }
    const uint8_t* chroma = eightBitPlane(picture.planes[plane + 1], picture.strides[plane + 1], sourceChromaWidth,
                                          sourceChromaHeight, picture.bitDepth, storage, stride);
    video_detail::scalePlane(chroma, stride, sourceChromaWidth, sourceChromaHeight, chromaOut[plane],
                             chromaOutStride[plane], buffer->ChromaWidth(), buffer->ChromaHeight());
  }
  return buffer;
}

}  // namespace webrtc::codecs_detail
