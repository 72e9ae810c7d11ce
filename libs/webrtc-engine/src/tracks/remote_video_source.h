#pragma once

// The source of a received video track: the receive path pushes each decoded
// frame (OnFrame, on its decoder thread) and the source hands it to the
// track's sinks through its broadcaster. Remote, live until the receive path
// ends it. Reference counted: the receiver and the track hold it. A sink's
// request for a fresh frame reaches the receive path through the refresh
// handler (typically as a key-frame request to the sender).

#include <functional>
#include <mutex>

#include "absl/types/optional.h"
#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/scoped_refptr.h"
#include "api/video/video_frame.h"
#include "media/base/video_broadcaster.h"

namespace webrtc_engine {

class RemoteVideoSource : public webrtc::Notifier<webrtc::VideoTrackSourceInterface>,
                          public rtc::VideoSinkInterface<webrtc::VideoFrame> {
public:
  static rtc::scoped_refptr<RemoteVideoSource> Create();

  SourceState state() const override;
  bool remote() const override { return true; }
  bool is_screencast() const override { return false; }
  absl::optional<bool> needs_denoising() const override { return absl::nullopt; }

  void AddOrUpdateSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink, const rtc::VideoSinkWants& wants) override;
  void RemoveSink(rtc::VideoSinkInterface<webrtc::VideoFrame>* sink) override;
  void RequestRefreshFrame() override;

  // The receive path, any thread.
  void OnFrame(const webrtc::VideoFrame& frame) override;
  void OnDiscardedFrame() override;

  // Signaling thread: kEnded when the receiver stops, kMuted while no media
  // flows. Observers hear the change.
  void setState(SourceState state);
  // Called (on the requesting thread) for RequestRefreshFrame; empty clears.
  void setRefreshHandler(std::function<void()> handler);
  // What the sinks together want (for the receive path's decoder choices).
  rtc::VideoSinkWants sinkWants() const { return m_broadcaster.wants(); }

protected:
  RemoteVideoSource();
  ~RemoteVideoSource() override;

private:
  rtc::VideoBroadcaster m_broadcaster;
  mutable std::mutex m_mutex;
  SourceState m_state = kLive;
  std::function<void()> m_refreshHandler;
};

}  // namespace webrtc_engine
