#pragma once

// Hands each frame of one source to every attached sink, and sums up what
// the sinks want so the source can serve them all (wants()). A sink that
// asks for black frames gets a black frame of the same size and timing
// instead of the picture. Owned by the source it serves; thread-safe.
//
// The lock is held while frames are delivered: once RemoveSink returns, the
// sink is not being called and will not be, so it may be destroyed. A sink
// must therefore not add or remove sinks of the same broadcaster from its
// OnFrame.
//
// Aggregation: rotation_applied if any sink wants it; the smallest
// max_pixel_count, target_pixel_count and max_framerate_fps; the least
// common multiple of the resolution alignments; the largest
// requested_resolution in each dimension; black_frames only when every sink
// wants them. Sinks that are not active do not constrain the others; is_active
// is set when one sink is, or when there is no sink at all.

#include <mutex>
#include <optional>

#include "api/scoped_refptr.h"
#include "api/video/i420_buffer.h"
#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "api/video/video_source_interface.h"
#include "media/base/video_source_base.h"

namespace rtc {

class VideoBroadcaster : public VideoSourceBase, public VideoSinkInterface<webrtc::VideoFrame> {
public:
  VideoBroadcaster();
  ~VideoBroadcaster() override;

  // A sink added after ProcessConstraints hears the last constraints at once.
  void AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) override;
  void RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) override;

  // Whether any sink is attached.
  bool frame_wanted() const;
  // The aggregate of all sinks' wants (defaults when there is none).
  VideoSinkWants wants() const;

  void OnFrame(const webrtc::VideoFrame& frame) override;
  void OnDiscardedFrame() override;

  // Tells every sink the frame rates the source will keep to.
  void ProcessConstraints(const webrtc::VideoTrackSourceConstraints& constraints);

private:
  void updateWants();
  const webrtc::VideoFrame& blackFrameLike(const webrtc::VideoFrame& frame, std::optional<webrtc::VideoFrame>& made);

  mutable std::mutex m_mutex;
  VideoSinkWants m_wants;
  std::optional<webrtc::VideoTrackSourceConstraints> m_lastConstraints;
  // Reused while the frame size stays the same; never changed once shared.
  rtc::scoped_refptr<webrtc::I420Buffer> m_blackBuffer;
};

}  // namespace rtc
