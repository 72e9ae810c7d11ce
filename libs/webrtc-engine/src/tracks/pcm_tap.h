#pragma once

// How the send path gets the microphone's PCM. The contract, end to end:
//
// 1. The audio device side captures and calls
//    webrtc::LocalAudioSource::OnCapturedAudio with 10 ms chunks of
//    interleaved 16-bit samples, on its capture thread.
// 2. The source hands each chunk to its sinks; a track's sinks sit behind a
//    relay that passes audio only while the track is enabled.
// 3. The send path makes a PcmTap on the local audio track it sends. The tap
//    attaches itself to the track at once, converts every chunk to the
//    channel count it was made for and calls the callback with it, on the
//    capture thread, without copying more than that conversion needs. The
//    callback must be quick (hand the chunk to an encoder queue) and must not
//    attach or detach sinks of the same source.
// 4. While the track is disabled nothing arrives: the send path notices the
//    gap and sends silence or nothing, as it likes.
// 5. Destroying the tap detaches it; when the destructor returns no callback
//    is running and none will run.
//
// Chunks of another sample width than 16 bits, or malformed ones, are not
// passed on and are counted (rejected()).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"

namespace webrtc_engine {

class PcmTap : public webrtc::AudioTrackSinkInterface {
public:
  struct Chunk {
    // Interleaved, channels x frames.
    const int16_t* samples = nullptr;
    int sampleRateHz = 0;
    size_t channels = 0;
    size_t frames = 0;
    std::optional<int64_t> captureTimeMs;
  };
  using Callback = std::function<void(const Chunk&)>;

  // `channels`: 1 or 2 to have every chunk mixed down or spread to that
  // count; 0 passes chunks as captured.
  PcmTap(rtc::scoped_refptr<webrtc::AudioTrackInterface> track, size_t channels, Callback callback);
  ~PcmTap() override;
  PcmTap(const PcmTap&) = delete;
  PcmTap& operator=(const PcmTap&) = delete;

  uint64_t delivered() const { return m_delivered.load(); }
  uint64_t rejected() const { return m_rejected.load(); }

  void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
              size_t number_of_frames) override;
  void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
              size_t number_of_frames, std::optional<int64_t> absolute_capture_timestamp_ms) override;
  int NumPreferredChannels() const override;

private:
  const rtc::scoped_refptr<webrtc::AudioTrackInterface> m_track;
  const size_t m_channels;
  const Callback m_callback;
  // Touched only on the delivering thread (one delivery at a time).
  std::vector<int16_t> m_converted;
  std::atomic<uint64_t> m_delivered{0};
  std::atomic<uint64_t> m_rejected{0};
};

}  // namespace webrtc_engine
