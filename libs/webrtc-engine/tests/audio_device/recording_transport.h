#pragma once

// An AudioTransport for the audio device tests: keeps every captured chunk's
// format and samples, and plays a counting ramp so the test can tell what
// reached the speaker. Callbacks come on the module's audio threads; the
// accessors and waits are for the test's thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "api/audio/audio_device.h"

namespace webrtc_engine::test {

class RecordingTransport : public webrtc::AudioTransport {
public:
  struct Chunk {
    size_t frames = 0;
    size_t bytesPerFrame = 0;
    size_t channels = 0;
    uint32_t rate = 0;
    std::vector<int16_t> samples;
  };

  int32_t RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample, size_t nChannels,
                                  uint32_t samplesPerSec, uint32_t totalDelayMS, int32_t clockDrift,
                                  uint32_t currentMicLevel, bool keyPressed, uint32_t& newMicLevel) override;
  int32_t NeedMorePlayData(size_t nSamples, size_t nBytesPerSample, size_t nChannels, uint32_t samplesPerSec,
                           void* audioSamples, size_t& nSamplesOut, int64_t* elapsed_time_ms,
                           int64_t* ntp_time_ms) override;
  void PullRenderData(int, int, size_t, size_t, void*, int64_t*, int64_t*) override {}

  std::vector<Chunk> captured() const;
  size_t capturedCount() const;
  size_t pulls() const;
  // Waits until at least `count` chunks were captured / pulled; false on time-out.
  bool waitCaptured(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool waitPulls(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The value the ramp gives frame `frame` (same on all channels).
  static int16_t rampValue(uint64_t frame) { return static_cast<int16_t>(frame % 30000); }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<Chunk> m_captured;
  size_t m_pulls = 0;
  uint64_t m_playedFrames = 0;
};

}  // namespace webrtc_engine::test
