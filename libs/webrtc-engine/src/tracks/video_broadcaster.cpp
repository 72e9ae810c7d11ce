#include "media/base/video_broadcaster.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace rtc {

namespace {

// Past this the alignments of the sinks make no sense together; we stop
// growing the common multiple rather than overflow.
constexpr int64_t kMaxAlignment = int64_t{1} << 20;

}  // namespace

VideoBroadcaster::VideoBroadcaster() {
  updateWants();
}
VideoBroadcaster::~VideoBroadcaster() = default;

void VideoBroadcaster::AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) {
  if (sink == nullptr) return;
  std::lock_guard lock(m_mutex);
  const bool isNew = FindSinkPair(sink) == nullptr;
  VideoSourceBase::AddOrUpdateSink(sink, wants);
  updateWants();
  if (isNew && m_lastConstraints) sink->OnConstraintsChanged(*m_lastConstraints);
}

void VideoBroadcaster::RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) {
  std::lock_guard lock(m_mutex);
  VideoSourceBase::RemoveSink(sink);
  updateWants();
}

bool VideoBroadcaster::frame_wanted() const {
  std::lock_guard lock(m_mutex);
  return !sink_pairs().empty();
}

VideoSinkWants VideoBroadcaster::wants() const {
  std::lock_guard lock(m_mutex);
  return m_wants;
}

void VideoBroadcaster::OnFrame(const webrtc::VideoFrame& frame) {
  std::lock_guard lock(m_mutex);
  std::optional<webrtc::VideoFrame> black;
  for (const SinkPair& pair : sink_pairs()) {
    if (!pair.wants.black_frames) {
      pair.sink->OnFrame(frame);
      continue;
    }
    if (frame.video_frame_buffer() == nullptr) {
      pair.sink->OnFrame(frame);  // no pixels to hide
      continue;
    }
    const webrtc::VideoFrame& replacement = blackFrameLike(frame, black);
    // Without a black buffer the sink gets nothing rather than the picture.
    if (replacement.video_frame_buffer() != nullptr) pair.sink->OnFrame(replacement);
  }
}

void VideoBroadcaster::OnDiscardedFrame() {
  std::lock_guard lock(m_mutex);
  for (const SinkPair& pair : sink_pairs()) pair.sink->OnDiscardedFrame();
}

void VideoBroadcaster::ProcessConstraints(const webrtc::VideoTrackSourceConstraints& constraints) {
  std::lock_guard lock(m_mutex);
  m_lastConstraints = constraints;
  for (const SinkPair& pair : sink_pairs()) pair.sink->OnConstraintsChanged(constraints);
}

void VideoBroadcaster::updateWants() {
  const std::vector<SinkPair>& pairs = sink_pairs();
  const bool anyActive = std::any_of(pairs.begin(), pairs.end(), [](const SinkPair& p) { return p.wants.is_active; });

  VideoSinkWants wants;
  wants.is_active = pairs.empty() || anyActive;
  VideoSinkWants::Aggregates aggregates;
  std::optional<int> target;
  int64_t alignment = 1;
  bool allBlack = !pairs.empty();
  for (const SinkPair& pair : pairs) {
    const VideoSinkWants& sink = pair.wants;
    if (anyActive && !sink.is_active) continue;
    wants.rotation_applied = wants.rotation_applied || sink.rotation_applied;
    allBlack = allBlack && sink.black_frames;
    wants.max_pixel_count = std::min(wants.max_pixel_count, sink.max_pixel_count);
    if (sink.target_pixel_count) target = std::min(target.value_or(*sink.target_pixel_count), *sink.target_pixel_count);
    wants.max_framerate_fps = std::min(wants.max_framerate_fps, sink.max_framerate_fps);
    const int64_t combined = std::lcm(alignment, int64_t{std::max(1, sink.resolution_alignment)});
    if (combined <= kMaxAlignment) alignment = combined;
    if (sink.requested_resolution) {
      VideoSinkWants::FrameSize size = wants.requested_resolution.value_or(VideoSinkWants::FrameSize{});
      size.width = std::max(size.width, sink.requested_resolution->width);
      size.height = std::max(size.height, sink.requested_resolution->height);
      wants.requested_resolution = size;
    } else if (sink.is_active) {
      aggregates.any_active_without_requested_resolution = true;
    }
  }
  wants.black_frames = allBlack;
  // A target above the cap cannot be met; the cap wins.
  if (target && *target > wants.max_pixel_count) target = wants.max_pixel_count;
  wants.target_pixel_count = target;
  wants.resolution_alignment = static_cast<int>(alignment);
  wants.aggregates = aggregates;
  m_wants = wants;
}

const webrtc::VideoFrame& VideoBroadcaster::blackFrameLike(const webrtc::VideoFrame& frame,
                                                           std::optional<webrtc::VideoFrame>& made) {
  if (made) return *made;
  const int width = frame.width();
  const int height = frame.height();
  if (m_blackBuffer == nullptr || m_blackBuffer->width() != width || m_blackBuffer->height() != height) {
    m_blackBuffer = webrtc::I420Buffer::Create(width, height);
    if (m_blackBuffer != nullptr) webrtc::I420Buffer::SetBlack(m_blackBuffer.get());
  }
  made = frame;
  made->set_video_frame_buffer(m_blackBuffer);
  made->clear_update_rect();
  return *made;
}

}  // namespace rtc
