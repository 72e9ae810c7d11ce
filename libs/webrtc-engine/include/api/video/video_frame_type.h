#pragma once

// What an encoded video frame is: a key frame decodes on its own, a delta
// frame needs the frames before it; an empty frame carries nothing.

namespace webrtc {

enum class VideoFrameType {
  kEmptyFrame = 0,
  kVideoFrameKey = 3,
  kVideoFrameDelta = 4,
};

inline const char* VideoFrameTypeToString(VideoFrameType type) {
  switch (type) {
    case VideoFrameType::kEmptyFrame: return "empty";
    case VideoFrameType::kVideoFrameKey: return "key";
    case VideoFrameType::kVideoFrameDelta: return "delta";
  }
  return "";
}

}  // namespace webrtc
