#include "tracks/audio_sink_list.h"

#include <algorithm>

namespace webrtc_engine {

bool AudioSinkList::isValidPcm16(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames) {
  return samples != nullptr && sampleRateHz >= kMinSampleRateHz && sampleRateHz <= kMaxSampleRateHz && channels >= 1 &&
         channels <= kMaxChannels && frames >= 1 && frames <= static_cast<size_t>(sampleRateHz);
}

void AudioSinkList::add(webrtc::AudioTrackSinkInterface* sink) {
  if (sink == nullptr) return;
  std::lock_guard lock(m_mutex);
  if (std::find(m_sinks.begin(), m_sinks.end(), sink) == m_sinks.end()) m_sinks.push_back(sink);
}

bool AudioSinkList::remove(webrtc::AudioTrackSinkInterface* sink) {
  std::lock_guard lock(m_mutex);
  return std::erase(m_sinks, sink) > 0;
}

bool AudioSinkList::empty() const {
  std::lock_guard lock(m_mutex);
  return m_sinks.empty();
}

size_t AudioSinkList::size() const {
  std::lock_guard lock(m_mutex);
  return m_sinks.size();
}

bool AudioSinkList::deliverPcm16(const int16_t* samples, int sampleRateHz, size_t channels, size_t frames,
                                 std::optional<int64_t> absoluteCaptureTimestampMs) {
  if (!isValidPcm16(samples, sampleRateHz, channels, frames)) return false;
  std::lock_guard lock(m_mutex);
  for (webrtc::AudioTrackSinkInterface* sink : m_sinks) {
    sink->OnData(samples, 16, sampleRateHz, channels, frames, absoluteCaptureTimestampMs);
  }
  return true;
}

}  // namespace webrtc_engine
