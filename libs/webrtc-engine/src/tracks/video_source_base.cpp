#include "media/base/video_source_base.h"

#include <algorithm>

namespace rtc {

VideoSourceBase::VideoSourceBase() = default;
VideoSourceBase::~VideoSourceBase() = default;

void VideoSourceBase::AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) {
  if (sink == nullptr) return;
  if (SinkPair* pair = FindSinkPair(sink)) {
    pair->wants = wants;
    return;
  }
  m_sinks.push_back(SinkPair{sink, wants});
}

void VideoSourceBase::RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) {
  std::erase_if(m_sinks, [sink](const SinkPair& pair) { return pair.sink == sink; });
}

VideoSourceBase::SinkPair* VideoSourceBase::FindSinkPair(const VideoSinkInterface<webrtc::VideoFrame>* sink) {
  auto it = std::find_if(m_sinks.begin(), m_sinks.end(), [sink](const SinkPair& pair) { return pair.sink == sink; });
  return it == m_sinks.end() ? nullptr : &*it;
}

}  // namespace rtc
