#include "pc/audio_track.h"

#include <algorithm>
#include <utility>

#include "api/make_ref_counted.h"

namespace webrtc {

// Stands for one sink of the track at the source; drops audio while the
// track is disabled.
class AudioTrack::SinkRelay : public AudioTrackSinkInterface {
public:
  SinkRelay(const AudioTrack& track, AudioTrackSinkInterface* sink) : m_track(track), m_sink(sink) {}
  ~SinkRelay() override = default;

  AudioTrackSinkInterface* sink() const { return m_sink; }

  void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
              size_t number_of_frames) override {
    if (m_track.enabled()) {
      m_sink->OnData(audio_data, bits_per_sample, sample_rate, number_of_channels, number_of_frames);
    }
  }
  void OnData(const void* audio_data, int bits_per_sample, int sample_rate, size_t number_of_channels,
              size_t number_of_frames, absl::optional<int64_t> absolute_capture_timestamp_ms) override {
    if (m_track.enabled()) {
      m_sink->OnData(audio_data, bits_per_sample, sample_rate, number_of_channels, number_of_frames,
                     absolute_capture_timestamp_ms);
    }
  }
  int NumPreferredChannels() const override { return m_sink->NumPreferredChannels(); }

private:
  const AudioTrack& m_track;
  AudioTrackSinkInterface* const m_sink;
};

rtc::scoped_refptr<AudioTrack> AudioTrack::Create(const std::string& id,
                                                  const rtc::scoped_refptr<AudioSourceInterface>& source) {
  if (source == nullptr) return nullptr;
  return rtc::make_ref_counted<AudioTrack>(id, source);
}

AudioTrack::AudioTrack(const std::string& id, rtc::scoped_refptr<AudioSourceInterface> source)
    : MediaStreamTrack<AudioTrackInterface>(id), m_source(std::move(source)) {
  set_state(m_source->state() == MediaSourceInterface::kEnded ? kEnded : kLive);
  m_source->RegisterObserver(this);
}

AudioTrack::~AudioTrack() {
  m_source->UnregisterObserver(this);
  std::lock_guard lock(m_sinkMutex);
  for (const std::unique_ptr<SinkRelay>& relay : m_relays) m_source->RemoveSink(relay.get());
}

void AudioTrack::AddSink(AudioTrackSinkInterface* sink) {
  if (sink == nullptr) return;
  std::lock_guard lock(m_sinkMutex);
  const bool known = std::any_of(m_relays.begin(), m_relays.end(),
                                 [sink](const std::unique_ptr<SinkRelay>& r) { return r->sink() == sink; });
  if (known) return;
  m_relays.push_back(std::make_unique<SinkRelay>(*this, sink));
  m_source->AddSink(m_relays.back().get());
}

void AudioTrack::RemoveSink(AudioTrackSinkInterface* sink) {
  std::lock_guard lock(m_sinkMutex);
  auto it = std::find_if(m_relays.begin(), m_relays.end(),
                         [sink](const std::unique_ptr<SinkRelay>& r) { return r->sink() == sink; });
  if (it == m_relays.end()) return;
  // The source lets go of the relay (and finishes a delivery through it)
  // before the relay dies.
  m_source->RemoveSink(it->get());
  m_relays.erase(it);
}

void AudioTrack::OnChanged() {
  set_state(m_source->state() == MediaSourceInterface::kEnded ? kEnded : kLive);
}

}  // namespace webrtc
