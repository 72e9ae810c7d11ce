#pragma once

// Where a video source delivers frames. OnFrame runs on the source's delivery
// thread (a decoder or capture thread); implementations hand work elsewhere.

#include <optional>

namespace webrtc {

// What the consumer would like the source to produce; advisory.
struct VideoTrackSourceConstraints {
  std::optional<double> min_fps;
  std::optional<double> max_fps;
};

}  // namespace webrtc

namespace rtc {

template <typename VideoFrameT>
class VideoSinkInterface {
public:
  virtual ~VideoSinkInterface() = default;

  virtual void OnFrame(const VideoFrameT& frame) = 0;
  // A frame was dropped before it reached the sink.
  virtual void OnDiscardedFrame() {}
  virtual void OnConstraintsChanged(const webrtc::VideoTrackSourceConstraints& /*constraints*/) {}
};

}  // namespace rtc
