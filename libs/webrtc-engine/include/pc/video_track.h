#pragma once

// A video track over a video source (our camera or screen source, or the
// remote source of a receiver): sinks attached to the track are attached to
// the source with the track's enabled switch folded in, so a disabled track
// gives its sinks black frames of the picture's size. Follows the source's
// state (ended when the source ends). Reference counted; switched on the
// signaling thread (one thread at a time), sinks attached from any thread.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"
#include "api/video/video_frame.h"
#include "pc/media_stream_track.h"

namespace rtc {
class Thread;
}  // namespace rtc

namespace webrtc {

class VideoTrack : public MediaStreamTrack<VideoTrackInterface>, public ObserverInterface {
public:
  // Null for a null source. `worker_thread` is accepted for the familiar
  // signature: the source's broadcaster locks, so attaching sinks needs no
  // thread hop.
  static rtc::scoped_refptr<VideoTrack> Create(const std::string& id,
                                               rtc::scoped_refptr<VideoTrackSourceInterface> source,
                                               rtc::Thread* worker_thread);

  std::string kind() const override { return kVideoKind; }
  bool set_enabled(bool enable) override;
  VideoTrackSourceInterface* GetSource() const override { return m_source.get(); }
  ContentHint content_hint() const override { return m_contentHint.load(); }
  void set_content_hint(ContentHint hint) override;

  void AddOrUpdateSink(rtc::VideoSinkInterface<VideoFrame>* sink, const rtc::VideoSinkWants& wants) override;
  void RemoveSink(rtc::VideoSinkInterface<VideoFrame>* sink) override;
  void RequestRefreshFrame() override;

protected:
  VideoTrack(const std::string& id, rtc::scoped_refptr<VideoTrackSourceInterface> source);
  ~VideoTrack() override;

private:
  struct SinkEntry {
    rtc::VideoSinkInterface<VideoFrame>* sink = nullptr;
    rtc::VideoSinkWants wants;
  };

  // The source's state changed.
  void OnChanged() override;
  rtc::VideoSinkWants effectiveWants(const rtc::VideoSinkWants& wants) const;

  const rtc::scoped_refptr<VideoTrackSourceInterface> m_source;
  std::atomic<ContentHint> m_contentHint{ContentHint::kNone};
  std::mutex m_sinkMutex;
  std::vector<SinkEntry> m_sinks;
  // The switch as the sink registrations see it, changed with them.
  bool m_sinksEnabled = true;
};

}  // namespace webrtc
