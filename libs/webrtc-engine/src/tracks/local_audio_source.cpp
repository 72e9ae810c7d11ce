#include "pc/local_audio_source.h"

#include "api/make_ref_counted.h"
#include "tracks/audio_sink_list.h"

namespace webrtc {

rtc::scoped_refptr<LocalAudioSource> LocalAudioSource::Create(const cricket::AudioOptions* audio_options) {
  return rtc::make_ref_counted<LocalAudioSource>(audio_options != nullptr ? *audio_options : cricket::AudioOptions{});
}

LocalAudioSource::LocalAudioSource(const cricket::AudioOptions& options)
    : m_options(options), m_sinks(std::make_unique<webrtc_engine::AudioSinkList>()) {}

LocalAudioSource::~LocalAudioSource() = default;

void LocalAudioSource::AddSink(AudioTrackSinkInterface* sink) {
  m_sinks->add(sink);
}

void LocalAudioSource::RemoveSink(AudioTrackSinkInterface* sink) {
  m_sinks->remove(sink);
}

bool LocalAudioSource::OnCapturedAudio(const int16_t* samples, int sample_rate_hz, size_t channels, size_t frames,
                                       absl::optional<int64_t> capture_time_ms) {
  return m_sinks->deliverPcm16(samples, sample_rate_hz, channels, frames, capture_time_ms);
}

bool LocalAudioSource::has_sinks() const {
  return !m_sinks->empty();
}

}  // namespace webrtc
