#include "video/plane_scaler.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace webrtc::video_detail {

namespace {

void boxScale(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
              int dstWidth, int dstHeight) {
  // Each output pixel averages the source cells it covers, bounds rounded
  // down; every cell range holds at least one sample.
  std::vector<int> xBegin(dstWidth);
  std::vector<int> xEnd(dstWidth);
  for (int x = 0; x < dstWidth; ++x) {
    xBegin[x] = static_cast<int>(int64_t{x} * srcWidth / dstWidth);
    xEnd[x] = std::max(xBegin[x] + 1, static_cast<int>(int64_t{x + 1} * srcWidth / dstWidth));
  }
  std::vector<uint32_t> columnSums(srcWidth);
  for (int y = 0; y < dstHeight; ++y) {
    const int yBegin = static_cast<int>(int64_t{y} * srcHeight / dstHeight);
    const int yEnd = std::max(yBegin + 1, static_cast<int>(int64_t{y + 1} * srcHeight / dstHeight));
    std::fill(columnSums.begin(), columnSums.end(), 0u);
    for (int sy = yBegin; sy < yEnd; ++sy) {
      const uint8_t* row = src + static_cast<std::ptrdiff_t>(sy) * srcStride;
      for (int sx = 0; sx < srcWidth; ++sx) columnSums[sx] += row[sx];
    }
    uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    const int rows = yEnd - yBegin;
    for (int x = 0; x < dstWidth; ++x) {
      uint32_t sum = 0;
      for (int sx = xBegin[x]; sx < xEnd[x]; ++sx) sum += columnSums[sx];
      const uint32_t count = static_cast<uint32_t>(rows * (xEnd[x] - xBegin[x]));
      out[x] = static_cast<uint8_t>((sum + count / 2) / count);
    }
  }
}

// Source position of an output sample's centre in 1/256 pixel, clamped to
// the plane.
int sourcePosition(int index, int srcSize, int dstSize) {
  const int64_t position = ((2 * int64_t{index} + 1) * srcSize * 256) / (2 * int64_t{dstSize}) - 128;
  return static_cast<int>(std::clamp<int64_t>(position, 0, int64_t{srcSize - 1} * 256));
}

void bilinearScale(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                   int dstWidth, int dstHeight) {
  std::vector<int> xIndex(dstWidth);
  std::vector<int> xNext(dstWidth);
  std::vector<int> xWeight(dstWidth);
  for (int x = 0; x < dstWidth; ++x) {
    const int position = sourcePosition(x, srcWidth, dstWidth);
    xIndex[x] = position >> 8;
    xNext[x] = std::min(xIndex[x] + 1, srcWidth - 1);
    xWeight[x] = position & 255;
  }
  for (int y = 0; y < dstHeight; ++y) {
    const int position = sourcePosition(y, srcHeight, dstHeight);
    const int yIndex = position >> 8;
    const int yWeight = position & 255;
    const uint8_t* top = src + static_cast<std::ptrdiff_t>(yIndex) * srcStride;
    const uint8_t* bottom = src + static_cast<std::ptrdiff_t>(std::min(yIndex + 1, srcHeight - 1)) * srcStride;
    uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstStride;
    for (int x = 0; x < dstWidth; ++x) {
      const int wx = xWeight[x];
      const int upper = top[xIndex[x]] * (256 - wx) + top[xNext[x]] * wx;
      const int lower = bottom[xIndex[x]] * (256 - wx) + bottom[xNext[x]] * wx;
      out[x] = static_cast<uint8_t>((upper * (256 - yWeight) + lower * yWeight + 32768) >> 16);
    }
  }
}

}  // namespace

void copyPlane(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height) {
  for (int y = 0; y < height; ++y) {
    std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstStride, src + static_cast<std::ptrdiff_t>(y) * srcStride,
                static_cast<std::size_t>(width));
  }
}

void scalePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                int dstWidth, int dstHeight) {
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
  if (srcWidth == dstWidth && srcHeight == dstHeight) {
    copyPlane(src, srcStride, dst, dstStride, dstWidth, dstHeight);
  } else if (srcWidth >= 2 * dstWidth && srcHeight >= 2 * dstHeight) {
    boxScale(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight);
  } else {
    bilinearScale(src, srcStride, srcWidth, srcHeight, dst, dstStride, dstWidth, dstHeight);
  }
}

void rotatePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                 int degrees) {
  for (int y = 0; y < srcHeight; ++y) {
    const uint8_t* row = src + static_cast<std::ptrdiff_t>(y) * srcStride;
    for (int x = 0; x < srcWidth; ++x) {
      int dx = x;
      int dy = y;
      switch (degrees) {
        case 90:
          dx = srcHeight - 1 - y;
          dy = x;
          break;
        case 180:
          dx = srcWidth - 1 - x;
          dy = srcHeight - 1 - y;
          break;
        case 270:
          dx = y;
          dy = srcWidth - 1 - x;
          break;
        default: break;
      }
      dst[static_cast<std::ptrdiff_t>(dy) * dstStride + dx] = row[x];
    }
  }
}

}  // namespace webrtc::video_detail
