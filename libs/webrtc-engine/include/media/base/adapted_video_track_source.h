#pragma once

// The base of our own local video sources (camera, screen): the subclass
// captures, asks AdaptFrame how to crop and scale each frame for the sinks
// attached now, and hands the result to OnFrame, which rotates it if a sink
// wants rotation applied and passes it to every sink. Reference counted
// (the subclass is created through rtc::make_ref_counted); frames come from
// the capture thread or the source's task queue, sinks are attached from the
// signaling thread.

#include <cstdint>
#include <mutex>

#include "absl/types/optional.h"
#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/video/video_frame.h"
#include "media/base/video_adapter.h"
#include "media/base/video_broadcaster.h"

namespace rtc {

class AdaptedVideoTrackSource : public webrtc::Notifier<webrtc::VideoTrackSourceInterface> {
public:
  // Live, local, a camera with no denoising preference until the subclass
  // says otherwise.
  SourceState state() const override { return kLive; }
  bool remote() const override { return false; }
  bool is_screencast() const override { return false; }
  absl::optional<bool> needs_denoising() const override { return absl::nullopt; }

  void AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) override;
  void RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) override;
  void ProcessConstraints(const webrtc::VideoTrackSourceConstraints& constraints) override;

protected:
  AdaptedVideoTrackSource();
  // Output sides of AdaptFrame are multiples of `required_alignment`.
  explicit AdaptedVideoTrackSource(int required_alignment);
  ~AdaptedVideoTrackSource() override;

  // Delivers an already adapted frame to the sinks.
  void OnFrame(const webrtc::VideoFrame& frame);
  // Tells the sinks a captured frame was not delivered.
  void OnFrameDropped();

  // For a captured width x height frame taken at time_us: false when no sink
  // wants it (none attached, over the frame rate, or too small to align).
  // Otherwise crop the centred crop_width x crop_height rectangle at
  // (crop_x, crop_y) and scale it to out_width x out_height.
  bool AdaptFrame(int width, int height, int64_t time_us, int* out_width, int* out_height, int* crop_width,
                  int* crop_height, int* crop_x, int* crop_y);

  // Whether some sink wants frames turned upright before delivery.
  bool apply_rotation();

  cricket::VideoAdapter* video_adapter() { return &m_adapter; }

private:
  // Keeps the adapter's wants in step with the sink list.
  std::mutex m_sinkMutex;
  cricket::VideoAdapter m_adapter;
  VideoBroadcaster m_broadcaster;
};

}  // namespace rtc
