#pragma once

// The microphone as a track source: the audio device side pushes what it
// captured (OnCapturedAudio, on its capture thread) and the source hands it
// to its sinks, the tracks' sinks among them (AudioTrack forwards AddSink
// here). Always live and local. Reference counted; created on the signaling
// thread by the peer-connection factory.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/types/optional.h"
#include "api/audio_options.h"
#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/scoped_refptr.h"

namespace webrtc_engine {
class AudioSinkList;
}  // namespace webrtc_engine

namespace webrtc {

class LocalAudioSource : public Notifier<AudioSourceInterface> {
public:
  // Null options means all defaults.
  static rtc::scoped_refptr<LocalAudioSource> Create(const cricket::AudioOptions* audio_options);

  SourceState state() const override { return kLive; }
  bool remote() const override { return false; }
  virtual const cricket::AudioOptions options() const { return m_options; }

  // Once RemoveSink returns the sink is not called any more.
  void AddSink(AudioTrackSinkInterface* sink) override;
  void RemoveSink(AudioTrackSinkInterface* sink) override;

  // The audio device side: 10 ms (any length up to a second works) of
  // interleaved 16-bit samples, with the capture time on the local clock if
  // known. Returns false, delivering nothing, for a malformed chunk (no
  // samples, rate outside 8..192 kHz, channels outside 1..8, no frames).
  bool OnCapturedAudio(const int16_t* samples, int sample_rate_hz, size_t channels, size_t frames,
                       absl::optional<int64_t> capture_time_ms = absl::nullopt);
  // Lets the device side skip work nobody listens to.
  bool has_sinks() const;

protected:
  explicit LocalAudioSource(const cricket::AudioOptions& options);
  ~LocalAudioSource() override;

private:
  const cricket::AudioOptions m_options;
  const std::unique_ptr<webrtc_engine::AudioSinkList> m_sinks;
};

}  // namespace webrtc
