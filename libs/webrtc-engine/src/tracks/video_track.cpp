#include "pc/video_track.h"

#include <algorithm>
#include <utility>

#include "api/make_ref_counted.h"

namespace webrtc {

rtc::scoped_refptr<VideoTrack> VideoTrack::Create(const std::string& id,
                                                  rtc::scoped_refptr<VideoTrackSourceInterface> source,
                                                  rtc::Thread* /*worker_thread*/) {
  if (source == nullptr) return nullptr;
  return rtc::make_ref_counted<VideoTrack>(id, std::move(source));
}

VideoTrack::VideoTrack(const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source)
    : MediaStreamTrack<VideoTrackInterface>(id), m_source(std::move(source)) {
  set_state(m_source->state() == MediaSourceInterface::kEnded ? kEnded : kLive);
  m_source->RegisterObserver(this);
}

VideoTrack::~VideoTrack() {
  m_source->UnregisterObserver(this);
  std::lock_guard lock(m_sinkMutex);
  for (const SinkEntry& entry : m_sinks) m_source->RemoveSink(entry.sink);
}

bool VideoTrack::set_enabled(bool enable) {
  {
    std::lock_guard lock(m_sinkMutex);
    if (m_sinksEnabled != enable) {
      m_sinksEnabled = enable;
      for (const SinkEntry& entry : m_sinks) m_source->AddOrUpdateSink(entry.sink, effectiveWants(entry.wants));
    }
  }
  return MediaStreamTrack<VideoTrackInterface>::set_enabled(enable);
}

void VideoTrack::set_content_hint(ContentHint hint) {
  if (m_contentHint.exchange(hint) != hint) FireOnChanged();
}

void VideoTrack::AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink, const rtc::VideoSinkWants& wants) {
  if (sink == nullptr) return;
  std::lock_guard lock(m_sinkMutex);
  auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [sink](const SinkEntry& e) { return e.sink == sink; });
  if (it == m_sinks.end()) {
    m_sinks.push_back(SinkEntry{sink, wants});
  } else {
    it->wants = wants;
  }
  m_source->AddOrUpdateSink(sink, effectiveWants(wants));
}

void VideoTrack::RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) {
  std::lock_guard lock(m_sinkMutex);
  std::erase_if(m_sinks, [sink](const SinkEntry& e) { return e.sink == sink; });
  m_source->RemoveSink(sink);
}

void VideoTrack::RequestRefreshFrame() {
  m_source->RequestRefreshFrame();
}

void VideoTrack::OnChanged() {
  set_state(m_source->state() == MediaSourceInterface::kEnded ? kEnded : kLive);
}

rtc::VideoSinkWants VideoTrack::effectiveWants(const rtc::VideoSinkWants& wants) const {
  rtc::VideoSinkWants effective = wants;
  effective.black_frames = wants.black_frames || !m_sinksEnabled;
  return effective;
}

}  // namespace webrtc
