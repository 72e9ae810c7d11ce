#pragma once

// Decides, frame by frame, whether a captured frame goes on and at what size,
// from what the sinks of a source want (OnSinkWants). Owned by its source
// (see AdaptedVideoTrackSource); thread-safe: wants come from the signaling
// thread, frames from the capture thread.
//
// Frame rate: with max_framerate_fps set, frames are let through at most at
// that rate by their timestamps, with a quarter interval of tolerance for
// capture jitter; a rate of 0 or less drops every frame. Timestamps that go
// back restart the cadence.
//
// Size: the output is the largest size not above the pixel cap (the smaller
// of max_pixel_count and target_pixel_count) that keeps the input's aspect,
// fits the requested_resolution box (either orientation; ignored while an
// active sink asked for none), is never larger than the input, and has both
// sides multiples of the resolution alignment (the source's own combined with
// the sinks'). Rounding to the alignment changes the aspect a little; the
// crop (centred by the caller) takes that off the input so nothing is
// stretched. A frame whose aligned output would be empty is dropped.

#include <cstdint>
#include <mutex>
#include <optional>

#include "api/video/video_source_interface.h"

namespace cricket {

class VideoAdapter {
public:
  VideoAdapter();
  // Output sides are always multiples of `source_resolution_alignment`
  // (values below 1 count as 1).
  explicit VideoAdapter(int source_resolution_alignment);
  VideoAdapter(const VideoAdapter&) = delete;
  VideoAdapter& operator=(const VideoAdapter&) = delete;
  ~VideoAdapter();

  // False drops the frame. Otherwise the caller crops a
  // cropped_width x cropped_height part of the frame and scales it to
  // out_width x out_height.
  bool AdaptFrameResolution(int in_width, int in_height, int64_t in_timestamp_ns, int* cropped_width,
                            int* cropped_height, int* out_width, int* out_height);

  // The aggregated wants of the sinks (VideoBroadcaster::wants()).
  void OnSinkWants(const rtc::VideoSinkWants& sink_wants);

  // The pixel count the output aims at.
  int GetTargetPixels() const;
  // The frame rate cap; infinity without one.
  float GetMaxFramerate() const;
  // The alignment output sides get: the source's combined with the sinks'.
  int GetResolutionAlignment() const;

private:
  bool keepFrame(int64_t timestampNs);

  const int m_sourceAlignment;
  mutable std::mutex m_mutex;
  int m_maxPixelCount;
  std::optional<int> m_targetPixelCount;
  int m_maxFramerateFps;
  int m_alignment;
  std::optional<rtc::VideoSinkWants::FrameSize> m_requestedResolution;
  std::optional<int64_t> m_nextFrameNs;
  int64_t m_lastKeptNs = 0;
};

}  // namespace cricket
