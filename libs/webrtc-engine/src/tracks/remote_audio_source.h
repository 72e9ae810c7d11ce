#pragma once

// The source of a received audio track: the receive path pushes decoded PCM
// (10 ms chunks of interleaved 16-bit samples, on its audio thread) and the
// source hands it, scaled by the track's volume, to its sinks with the
// sender's capture time. Remote, live until the receive path ends it.
// Reference counted: the receiver and the track hold it.
//
// Volume is 0..10 (1 leaves the samples alone; results saturate at the
// 16-bit range). Audio observers hear each change on the setting thread.
//
// It is also an input of the playout mixer: once the factory's audio side
// switches playout buffering on, every chunk (after the volume) is queued
// too, and the mixer takes 10 ms at a time on the playout thread, converted
// to the rate it asks for. Playback starts once 40 ms are queued and pauses
// (muted frames) when the queue runs dry; at most 500 ms are kept.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "api/audio/audio_mixer.h"
#include "api/media_stream_interface.h"
#include "api/notifier.h"
#include "api/scoped_refptr.h"
#include "common_audio/resampler/push_resampler.h"
#include "tracks/audio_sink_list.h"

namespace webrtc_engine {

class RemoteAudioSource : public webrtc::Notifier<webrtc::AudioSourceInterface>, public webrtc::AudioMixer::Source {
public:
  static constexpr double kMaxVolume = 10.0;

  static rtc::scoped_refptr<RemoteAudioSource> Create();

  // `count` samples times `volume`, rounded to nearest and saturated.
  static void scaleSamples(const int16_t* in, size_t count, double volume, int16_t* out);

  SourceState state() const override;
  bool remote() const override { return true; }

  // Clamped to 0..10; NaN is ignored.
  void SetVolume(double volume) override;
  double volume() const { return m_volume.load(); }
  void RegisterAudioObserver(AudioObserver* observer) override;
  void UnregisterAudioObserver(AudioObserver* observer) override;

  // Once RemoveSink returns the sink is not called any more.
  void AddSink(webrtc::AudioTrackSinkInterface* sink) override;
  void RemoveSink(webrtc::AudioTrackSinkInterface* sink) override;

  // The receive path, any thread (one at a time). False, delivering
  // nothing, for a malformed chunk (see AudioSinkList::isValidPcm16).
  bool pushPcm(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames,
               std::optional<int64_t> absoluteCaptureTimestampMs);

  // kEnded when the receiver stops; observers hear the change.
  void setState(SourceState state);

  // Queue pushed audio for the mixer (off: the queue is dropped).
  void setPlayoutBuffering(bool enabled);
  // Milliseconds of audio queued for the mixer.
  int queuedPlayoutMs() const;

  // AudioMixer::Source, on the playout thread.
  AudioFrameInfo GetAudioFrameWithInfo(int sample_rate_hz, webrtc::AudioFrame* audio_frame) override;
  int Ssrc() const override { return m_ssrc; }
  int PreferredSampleRate() const override;

protected:
  RemoteAudioSource();
  ~RemoteAudioSource() override;

private:
  AudioSinkList m_sinks;
  std::atomic<double> m_volume{1.0};
  std::atomic<SourceState> m_state{kLive};
  std::recursive_mutex m_observerMutex;
  std::vector<AudioObserver*> m_audioObservers;
  // Scaled copy of the chunk being delivered.
  std::mutex m_pushMutex;
  std::vector<int16_t> m_scaled;

  // Playout queue, interleaved at m_playoutRate / m_playoutChannels.
  const int m_ssrc;
  std::atomic<bool> m_buffering{false};
  mutable std::mutex m_playoutMutex;
  std::deque<int16_t> m_playout;
  int m_playoutRate = 48000;
  size_t m_playoutChannels = 1;
  bool m_primed = false;
  webrtc::PushResampler<int16_t> m_resampler;
  std::vector<int16_t> m_chunk;
  std::vector<int16_t> m_converted;
};

}  // namespace webrtc_engine
