#pragma once

// Turns a picture a software decoder produced (planes of any chroma
// subsampling, 8 to 16 bits per sample) into a new I420 buffer the caller
// owns. Stateless; any thread.

#include <cstdint>

#include "api/scoped_refptr.h"
#include "api/video/i420_buffer.h"

namespace webrtc::codecs_detail {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  // Y, U, V; U and V may be null for a monochrome picture.
  const uint8_t* planes[3] = {nullptr, nullptr, nullptr};
  // In bytes.
  int strides[3] = {0, 0, 0};
  // log2 of the chroma subsampling: 1,1 for 4:2:0, 1,0 for 4:2:2, 0,0 for 4:4:4.
  int chromaShiftX = 1;
  int chromaShiftY = 1;
  // Above 8 the samples are 16-bit little-endian words.
  int bitDepth = 8;
};

// Null when the picture has no size or no luma plane.
rtc::scoped_refptr<I420Buffer> copyToI420(const DecodedPicture& picture);

}  // namespace webrtc::codecs_detail
