#pragma once

// Our own resampling of one 8-bit image plane: a box (area average) filter
// when shrinking by 2x or more in both directions, bilinear otherwise.
// Stateless functions; any thread.

#include <cstdint>

namespace webrtc::video_detail {

void copyPlane(const uint8_t* src, int srcStride, uint8_t* dst, int dstStride, int width, int height);

void scalePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                int dstWidth, int dstHeight);

// Turns a plane clockwise by 90, 180 or 270 degrees; dst is srcHeight wide
// for 90 and 270.
void rotatePlane(const uint8_t* src, int srcStride, int srcWidth, int srcHeight, uint8_t* dst, int dstStride,
                 int degrees);

}  // namespace webrtc::video_detail
