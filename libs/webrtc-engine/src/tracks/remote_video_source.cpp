#include "tracks/remote_video_source.h"

#include <utility>

#include "api/make_ref_counted.h"

namespace webrtc_engine {

rtc::scoped_refptr<RemoteVideoSource> RemoteVideoSource::Create() {
  return rtc::make_ref_counted<RemoteVideoSource>();
}

RemoteVideoSource::RemoteVideoSource() = default;
RemoteVideoSource::~RemoteVideoSource() = default;

webrtc::MediaSourceInterface::SourceState RemoteVideoSource::state() const {
  std::lock_guard lock(m_mutex);
  return m_state;
}

void RemoteVideoSource::AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink,
                                        const rtc::VideoSinkWants& wants) {
  m_broadcaster.AddOrUpdateSink(sink, wants);
}

void RemoteVideoSource::RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) {
  m_broadcaster.RemoveSink(sink);
}

void RemoteVideoSource::RequestRefreshFrame() {
  std::function<void()> handler;
  {
    std::lock_guard lock(m_mutex);
    handler = m_refreshHandler;
  }
  if (handler) handler();
}

void RemoteVideoSource::OnFrame(const webrtc::VideoFrame& frame) {
  m_broadcaster.OnFrame(frame);
}

void RemoteVideoSource::OnDiscardedFrame() {
  m_broadcaster.OnDiscardedFrame();
}

void RemoteVideoSource::setState(SourceState state) {
  {
    std::lock_guard lock(m_mutex);
    if (m_state == state) return;
    m_state = state;
  }
  FireOnChanged();
}

void RemoteVideoSource::setRefreshHandler(std::function<void()> handler) {
  std::lock_guard lock(m_mutex);
  m_refreshHandler = std::move(handler);
}

}  // namespace webrtc_engine
