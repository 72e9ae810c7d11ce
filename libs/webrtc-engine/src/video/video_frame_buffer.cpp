#include "api/video/video_frame_buffer.h"

#include "api/video/i420_buffer.h"

namespace webrtc {

const I420BufferInterface* VideoFrameBuffer::GetI420() const {
  return type() == Type::kI420 ? static_cast<const I420BufferInterface*>(this) : nullptr;
}

const NV12BufferInterface* VideoFrameBuffer::GetNV12() const {
  return type() == Type::kNV12 ? static_cast<const NV12BufferInterface*>(this) : nullptr;
}

rtc::scoped_refptr<VideoFrameBuffer> VideoFrameBuffer::CropAndScale(int offset_x, int offset_y, int crop_width,
                                                                    int crop_height, int scaled_width,
                                                                    int scaled_height) {
  const rtc::scoped_refptr<I420BufferInterface> source = ToI420();
  if (!source) return nullptr;
  rtc::scoped_refptr<I420Buffer> result = I420Buffer::Create(scaled_width, scaled_height);
  if (!result) return nullptr;
  result->CropAndScaleFrom(*source, offset_x, offset_y, crop_width, crop_height);
  return result;
}

const char* VideoFrameBufferTypeToString(VideoFrameBuffer::Type type) {
  switch (type) {
    case VideoFrameBuffer::Type::kNative: return "kNative";
    case VideoFrameBuffer::Type::kI420: return "kI420";
    case VideoFrameBuffer::Type::kI420A: return "kI420A";
    case VideoFrameBuffer::Type::kI422: return "kI422";
    case VideoFrameBuffer::Type::kI444: return "kI444";
    case VideoFrameBuffer::Type::kI010: return "kI010";
    case VideoFrameBuffer::Type::kI210: return "kI210";
    case VideoFrameBuffer::Type::kI410: return "kI410";
    case VideoFrameBuffer::Type::kNV12: return "kNV12";
  }
  return "unknown";
}

}  // namespace webrtc
