#pragma once

// The sink list of a video source: each attached sink with what it last
// asked for. Owned by the source built on it; not synchronised, the
// subclass locks (see VideoBroadcaster).

#include <vector>

#include "api/video/video_frame.h"
#include "api/video/video_sink_interface.h"
#include "api/video/video_source_interface.h"

namespace rtc {

class VideoSourceBase : public VideoSourceInterface<webrtc::VideoFrame> {
public:
  VideoSourceBase();
  ~VideoSourceBase() override;

  // A null sink is ignored; a known sink gets its wants replaced.
  void AddOrUpdateSink(VideoSinkInterface<webrtc::VideoFrame>* sink, const VideoSinkWants& wants) override;
  // An unknown sink is ignored.
  void RemoveSink(VideoSinkInterface<webrtc::VideoFrame>* sink) override;

protected:
  struct SinkPair {
    VideoSinkInterface<webrtc::VideoFrame>* sink = nullptr;
    VideoSinkWants wants;
  };

  SinkPair* FindSinkPair(const VideoSinkInterface<webrtc::VideoFrame>* sink);
  const std::vector<SinkPair>& sink_pairs() const { return m_sinks; }

private:
  std::vector<SinkPair> m_sinks;
};

}  // namespace rtc
