#pragma once

// An audio track over an audio source (the microphone source, a shared-audio
// source or the remote source of a receiver). Sinks attached to the track are
// attached to the source through a relay that passes audio on only while the
// track is enabled: a disabled track gives its sinks nothing. Follows the
// source's state (ended while the source is ended). Reference counted;
// switched on the signaling thread, sinks attached from any thread, audio
// delivered on the source's thread.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"
#include "pc/media_stream_track.h"

namespace webrtc {

class AudioTrack : public MediaStreamTrack<AudioTrackInterface>, public ObserverInterface {
public:
  // Null for a null source.
  static rtc::scoped_refptr<AudioTrack> Create(const std::string& id,
                                               const rtc::scoped_refptr<AudioSourceInterface>& source);

  std::string kind() const override { return kAudioKind; }
  AudioSourceInterface* GetSource() const override { return m_source.get(); }

  // Adding a sink twice keeps one relay. Once RemoveSink returns the sink is
  // not called any more (for sources that keep that promise, as ours do).
  void AddSink(AudioTrackSinkInterface* sink) override;
  void RemoveSink(AudioTrackSinkInterface* sink) override;

protected:
  AudioTrack(const std::string& id, rtc::scoped_refptr<AudioSourceInterface> source);
  ~AudioTrack() override;

private:
  class SinkRelay;

  // The source's state changed.
  void OnChanged() override;

  const rtc::scoped_refptr<AudioSourceInterface> m_source;
  std::mutex m_sinkMutex;
  std::vector<std::unique_ptr<SinkRelay>> m_relays;
};

}  // namespace webrtc
