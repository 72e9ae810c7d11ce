#pragma once

// A source of video frames that sinks attach to, each with what it wants
// (size, frame rate, alignment); the source serves the aggregate.

#include <limits>
#include <optional>
#include <vector>

#include "api/video/video_sink_interface.h"

namespace rtc {

struct VideoSinkWants {
  struct FrameSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
  };
  struct Aggregates {
    bool any_active_without_requested_resolution = false;
  };

  bool rotation_applied = false;
  bool black_frames = false;
  bool is_active = true;
  int max_pixel_count = std::numeric_limits<int>::max();
  std::optional<int> target_pixel_count;
  int max_framerate_fps = std::numeric_limits<int>::max();
  int resolution_alignment = 1;
  std::vector<FrameSize> resolutions;
  std::optional<FrameSize> requested_resolution;
  std::optional<Aggregates> aggregates;
};

template <typename VideoFrameT>
class VideoSourceInterface {
public:
  virtual ~VideoSourceInterface() = default;

  virtual void AddOrUpdateSink(VideoSinkInterface<VideoFrameT>* sink, const VideoSinkWants& wants) = 0;
  virtual void RemoveSink(VideoSinkInterface<VideoFrameT>* sink) = 0;
  // Asks for the last frame again, e.g. for a sink that just attached.
  virtual void RequestRefreshFrame() {}
};

}  // namespace rtc
