#include "recording_transport.h"

#include <cstring>

namespace webrtc_engine::test {

int32_t RecordingTransport::RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample,
                                                    size_t nChannels, uint32_t samplesPerSec, uint32_t, int32_t,
                                                    uint32_t, bool, uint32_t&) {
  Chunk chunk{nSamples, nBytesPerSample, nChannels, samplesPerSec, std::vector<int16_t>(nSamples * nChannels)};
  std::memcpy(chunk.samples.data(), audioSamples, chunk.samples.size() * sizeof(int16_t));
  std::lock_guard<std::mutex> lock(m_mutex);
  m_captured.push_back(std::move(chunk));
  m_changed.notify_all();
  return 0;
}

int32_t RecordingTransport::NeedMorePlayData(size_t nSamples, size_t, size_t nChannels, uint32_t, void* audioSamples,
                                             size_t& nSamplesOut, int64_t*, int64_t*) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto* out = static_cast<int16_t*>(audioSamples);
  for (size_t i = 0; i < nSamples; ++i) {
    for (size_t c = 0; c < nChannels; ++c) out[i * nChannels + c] = rampValue(m_playedFrames + i);
  }
  m_playedFrames += nSamples;
  nSamplesOut = nSamples;
  ++m_pulls;
  m_changed.notify_all();
  return 0;
}

std::vector<RecordingTransport::Chunk> RecordingTransport::captured() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_captured;
}

size_t RecordingTransport::capturedCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_captured.size();
}

size_t RecordingTransport::pulls() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pulls;
}

bool RecordingTransport::waitCaptured(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_captured.size() >= count; });
}

bool RecordingTransport::waitPulls(size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_pulls >= count; });
}

}  // namespace webrtc_engine::test
