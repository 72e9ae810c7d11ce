#include "media/base/adapted_video_track_source.h"

#include "api/video/i420_buffer.h"
#include "api/video/video_frame_buffer.h"
#include "api/video/video_rotation.h"

namespace rtc {

AdaptedVideoTrackSource::AdaptedVideoTrackSource() : AdaptedVideoTrackSource(1) {}

AdaptedVideoTrackSource::AdaptedVideoTrackSource(int required_alignment) : m_adapter(required_alignment) {}

AdaptedVideoTrackSource::~AdaptedVideoTrackSource() = default;

void AdaptedVideoTrackSource::AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink,
                                              const VideoSinkWants& wants) {
  std::lock_guard lock(m_sinkMutex);
  m_broadcaster.AddOrUpdateSink(sink, wants);
  m_adapter.OnSinkWants(m_broadcaster.wants());
}

void AdaptedVideoTrackSource::RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) {
  std::lock_guard lock(m_sinkMutex);
  m_broadcaster.RemoveSink(sink);
  m_adapter.OnSinkWants(m_broadcaster.wants());
}

void AdaptedVideoTrackSource::ProcessConstraints(const webrtc::VideoTrackSourceConstraints& constraints) {
  m_broadcaster.ProcessConstraints(constraints);
}

void AdaptedVideoTrackSource::OnFrame(const webrtc::VideoFrame& frame) {
  rtc::scoped_refptr<webrtc::VideoFrameBuffer> buffer = frame.video_frame_buffer();
  if (buffer == nullptr || frame.rotation() == webrtc::kVideoRotation_0 || !apply_rotation() ||
      buffer->type() == webrtc::VideoFrameBuffer::Type::kNative) {
    m_broadcaster.OnFrame(frame);
    return;
  }
  rtc::scoped_refptr<webrtc::I420BufferInterface> i420 = buffer->ToI420();
  // Unreadable pixels keep their rotation mark; the sink turns them.
  if (i420 == nullptr) {
    m_broadcaster.OnFrame(frame);
    return;
  }
  rtc::scoped_refptr<webrtc::I420Buffer> rotated = webrtc::I420Buffer::Rotate(*i420, frame.rotation());
  if (rotated == nullptr) {
    m_broadcaster.OnFrame(frame);
    return;
  }
  webrtc::VideoFrame upright = frame;
  upright.set_video_frame_buffer(rotated);
  upright.set_rotation(webrtc::kVideoRotation_0);
  upright.clear_update_rect();
  m_broadcaster.OnFrame(upright);
}

void AdaptedVideoTrackSource::OnFrameDropped() {
  m_broadcaster.OnDiscardedFrame();
}

bool AdaptedVideoTrackSource::AdaptFrame(int width, int height, int64_t time_us, int* out_width, int* out_height,
                                         int* crop_width, int* crop_height, int* crop_x, int* crop_y) {
  if (out_width == nullptr || out_height == nullptr || crop_width == nullptr || crop_height == nullptr ||
      crop_x == nullptr || crop_y == nullptr) {
    return false;
  }
  if (!m_broadcaster.frame_wanted()) return false;
  if (!m_adapter.AdaptFrameResolution(width, height, time_us * 1000, crop_width, crop_height, out_width, out_height)) {
    m_broadcaster.OnDiscardedFrame();
    return false;
  }
  *crop_x = (width - *crop_width) / 2;
  *crop_y = (height - *crop_height) / 2;
  return true;
}

bool AdaptedVideoTrackSource::apply_rotation() {
  return m_broadcaster.wants().rotation_applied;
}

}  // namespace rtc
