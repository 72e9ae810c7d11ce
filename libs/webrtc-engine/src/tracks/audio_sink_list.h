#pragma once

// The sinks of one audio source and the hand-out of 16-bit PCM chunks to
// them. Owned by the source; thread-safe. The lock is held while a chunk is
// delivered, so once remove() returns the sink is not being called and will
// not be; a sink must not add or remove sinks of the same list from OnData.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "api/media_stream_interface.h"

namespace webrtc_engine {

class AudioSinkList {
public:
  // Sample rates and channel counts a chunk may have.
  static constexpr int kMinSampleRateHz = 8'000;
  static constexpr int kMaxSampleRateHz = 192'000;
  static constexpr size_t kMaxChannels = 8;

  // Whether a chunk of interleaved 16-bit samples is well formed: samples
  // present, rate and channel count within range, at least one frame and at
  // most one second of audio.
  static bool isValidPcm16(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames);

  // Adding a sink twice keeps one entry; null is ignored.
  void add(webrtc::AudioTrackSinkInterface* sink);
  // False when the sink was not there.
  bool remove(webrtc::AudioTrackSinkInterface* sink);
  bool empty() const;
  size_t size() const;

  // Hands the chunk to every sink; false (and nothing delivered) when the
  // chunk is not well formed.
  bool deliverPcm16(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames,
                    std::optional<int64_t> absoluteCaptureTimestampMs);

private:
  mutable std::mutex m_mutex;
  std::vector<webrtc::AudioTrackSinkInterface*> m_sinks;
};

}  // namespace webrtc_engine
