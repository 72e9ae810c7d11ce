#include "audio_state/audio_state.h"

#include <algorithm>
#include <cstring>


#include "modules/audio_mixer/audio_mixer_impl.h"
#include "rtc_base/logging.h"
#include "rtc_base/ref_counted_object.h"
#include "rtc_base/thread.h"

namespace webrtc_engine {

namespace {

constexpr size_t kMaxChannels = 8;

bool validFormat(size_t frames, size_t bytesPerFrame, size_t channels, uint32_t rate) {
  return channels >= 1 && channels <= kMaxChannels && bytesPerFrame == channels * sizeof(int16_t) && rate >= 8000 &&
         rate <= 48000 && rate % 100 == 0 && frames == rate / 100;
}

}  // namespace

class AudioState::LocalDelivery {
public:
  void add(rtc::scoped_refptr<webrtc::LocalAudioSource> source) {
    std::lock_guard lock(m_mutex);
    pruneLocked();
    if (std::find(m_sources.begin(), m_sources.end(), source) == m_sources.end())
      m_sources.push_back(std::move(source));
  }

  void deliver(const int16_t* samples, int rate, size_t channels, size_t frames, absl::optional<int64_t> timeMs) {
    std::vector<rtc::scoped_refptr<webrtc::LocalAudioSource>> sources;
    {
      std::lock_guard lock(m_mutex);
      pruneLocked();
      sources = m_sources;
    }
    for (const auto& source : sources) {
      if (source->has_sinks()) source->OnCapturedAudio(samples, rate, channels, frames, timeMs);
    }
  }

  size_t count() {
    std::lock_guard lock(m_mutex);
    pruneLocked();
    return m_sources.size();
  }

private:
  // A source nobody but us holds any more has no track left to feed.
  void pruneLocked() {
    std::erase_if(m_sources, [](const auto& source) {
      const auto* counted = dynamic_cast<const rtc::RefCountedObject<webrtc::LocalAudioSource>*>(source.get());
      return counted != nullptr && counted->HasOneRef();
    });
  }

  std::mutex m_mutex;
  std::vector<rtc::scoped_refptr<webrtc::LocalAudioSource>> m_sources;
};

AudioState::AudioState(Config config)
    : m_config(std::move(config)), m_mixer(m_config.audioMixer), m_delivery(std::make_shared<LocalDelivery>()) {
  if (!m_mixer) m_mixer = webrtc::AudioMixerImpl::Create();
  if (m_config.audioFrameProcessor != nullptr) {
    m_config.audioFrameProcessor->SetSink([delivery = m_delivery](std::unique_ptr<webrtc::AudioFrame> frame) {
      if (!frame || frame->samples_per_channel_ == 0) return;
      delivery->deliver(frame->data(), frame->sample_rate_hz_, frame->num_channels_, frame->samples_per_channel_,
                        frame->absolute_capture_timestamp_ms_);
    });
  }
  if (!m_config.audioDeviceModule || m_config.workerThread == nullptr) return;
  m_config.workerThread->BlockingCall([this] {
    auto& adm = *m_config.audioDeviceModule;
    if (!adm.Initialized() && adm.Init() != 0) RTC_LOG(LS_ERROR) << "audio: the audio device module did not initialise";
    adm.RegisterAudioCallback(this);
  });
}

AudioState::~AudioState() {
  if (m_config.audioDeviceModule && m_config.workerThread != nullptr) {
    m_config.workerThread->BlockingCall([this] {
      auto& adm = *m_config.audioDeviceModule;
      std::lock_guard lock(m_deviceMutex);
      if (m_recordingStarted) adm.StopRecording();
      if (m_playoutStarted) adm.StopPlayout();
      // Once this returns the device calls us no more.
      adm.RegisterAudioCallback(nullptr);
    });
  }
  if (m_config.audioFrameProcessor != nullptr) m_config.audioFrameProcessor->SetSink({});
  std::lock_guard lock(m_remoteMutex);
  for (const auto& source : m_remoteSources) {
    m_mixer->RemoveSource(source.get());
    source->setPlayoutBuffering(false);
  }
}

void AudioState::startRecording() {
  if (!m_config.audioDeviceModule || m_config.workerThread == nullptr) return;
  m_config.workerThread->BlockingCall([this] {
    auto& adm = *m_config.audioDeviceModule;
    std::lock_guard lock(m_deviceMutex);
    if (adm.Recording()) return;
    if (adm.InitRecording() != 0 || adm.StartRecording() != 0) {
      RTC_LOG(LS_ERROR) << "audio: recording did not start";
      return;
    }
    m_recordingStarted = true;
  });
}

void AudioState::startPlayout() {
  if (!m_config.audioDeviceModule || m_config.workerThread == nullptr) return;
  m_config.workerThread->BlockingCall([this] {
    auto& adm = *m_config.audioDeviceModule;
    std::lock_guard lock(m_deviceMutex);
    if (adm.Playing()) return;
    if (adm.InitPlayout() != 0 || adm.StartPlayout() != 0) {
      RTC_LOG(LS_ERROR) << "audio: playout did not start";
      return;
    }
    m_playoutStarted = true;
  });
}

void AudioState::addLocalSource(rtc::scoped_refptr<webrtc::LocalAudioSource> source) {
  if (!source) return;
  m_delivery->add(std::move(source));
  startRecording();
}

void AudioState::addRemoteSource(rtc::scoped_refptr<RemoteAudioSource> source) {
  if (!source) return;
  {
    std::lock_guard lock(m_remoteMutex);
    pruneEndedSourcesLocked();
    if (std::find(m_remoteSources.begin(), m_remoteSources.end(), source) != m_remoteSources.end()) return;
    source->setPlayoutBuffering(true);
    m_mixer->AddSource(source.get());
    m_remoteSources.push_back(std::move(source));
  }
  startPlayout();
}

void AudioState::removeRemoteSource(RemoteAudioSource* source) {
  {
    std::lock_guard lock(m_remoteMutex);
    auto it = std::find_if(m_remoteSources.begin(), m_remoteSources.end(),
                           [source](const auto& held) { return held.get() == source; });
    if (it == m_remoteSources.end()) return;
    m_mixer->RemoveSource(source);
    source->setPlayoutBuffering(false);
    m_remoteSources.erase(it);
    if (!m_remoteSources.empty()) return;
  }
  // Nothing left to play: the speaker stops until the next remote track
  // (outside the lock, which the playout thread being stopped may need).
  stopPlayout();
}

void AudioState::stopPlayout() {
  if (!m_config.audioDeviceModule || m_config.workerThread == nullptr) return;
  m_config.workerThread->BlockingCall([this] {
    std::lock_guard lock(m_deviceMutex);
    if (!m_playoutStarted) return;
    m_config.audioDeviceModule->StopPlayout();
    m_playoutStarted = false;
  });
}

size_t AudioState::remoteSourceCount() const {
  std::lock_guard lock(m_remoteMutex);
  return m_remoteSources.size();
}

void AudioState::pruneEndedSourcesLocked() {
  std::erase_if(m_remoteSources, [this](const auto& source) {
    if (source->state() != webrtc::MediaSourceInterface::kEnded) return false;
    m_mixer->RemoveSource(source.get());
    source->setPlayoutBuffering(false);
    return true;
  });
}

int32_t AudioState::RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample,
                                            size_t nChannels, uint32_t samplesPerSec, uint32_t totalDelayMS,
                                            int32_t clockDrift, uint32_t currentMicLevel, bool keyPressed,
                                            uint32_t& newMicLevel) {
  return RecordedDataIsAvailable(audioSamples, nSamples, nBytesPerSample, nChannels, samplesPerSec, totalDelayMS,
                                 clockDrift, currentMicLevel, keyPressed, newMicLevel, absl::nullopt);
}

int32_t AudioState::RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample,
                                            size_t nChannels, uint32_t samplesPerSec, uint32_t totalDelayMS, int32_t,
                                            uint32_t currentMicLevel, bool keyPressed, uint32_t& newMicLevel,
                                            absl::optional<int64_t> estimated_capture_time_ns) {
  if (audioSamples == nullptr || !validFormat(nSamples, nBytesPerSample, nChannels, samplesPerSec)) {
    if (!m_warnedCapture.exchange(true)) {
      RTC_LOG(LS_WARNING) << "audio: captured chunk refused (" << nSamples << " frames, " << nBytesPerSample
          << " bytes per frame, " << nChannels << " channels, " << samplesPerSec
          << " Hz); 10 ms of 16-bit audio expected";
    }
    return -1;
  }
  const auto* samples = static_cast<const int16_t*>(audioSamples);
  const int rate = static_cast<int>(samplesPerSec);
  m_processed.assign(samples, samples + nSamples * nChannels);
  if (const auto& apm = m_config.audioProcessing) {
    const webrtc::StreamConfig format(rate, nChannels);
    apm->set_stream_delay_ms(static_cast<int>(totalDelayMS));
    apm->set_stream_key_pressed(keyPressed);
    apm->set_stream_analog_level(static_cast<int>(currentMicLevel));
    if (apm->ProcessStream(samples, format, format, m_processed.data()) != webrtc::AudioProcessing::kNoError) {
      // Unprocessed audio beats a gap.
      m_processed.assign(samples, samples + nSamples * nChannels);
    }
    const int recommended = apm->recommended_stream_analog_level();
    if (recommended >= 0 && static_cast<uint32_t>(recommended) != currentMicLevel) {
      newMicLevel = static_cast<uint32_t>(recommended);
    }
  }
  absl::optional<int64_t> captureMs;
  if (estimated_capture_time_ns) captureMs = *estimated_capture_time_ns / 1000000;
  if (m_config.audioFrameProcessor != nullptr) {
    auto frame = std::make_unique<webrtc::AudioFrame>();
    frame->UpdateFrame(0, m_processed.data(), nSamples, rate, webrtc::AudioFrame::kNormalSpeech,
                       webrtc::AudioFrame::kVadUnknown, nChannels);
    if (captureMs) frame->set_absolute_capture_timestamp_ms(*captureMs);
    m_config.audioFrameProcessor->Process(std::move(frame));
    return 0;
  }
  m_delivery->deliver(m_processed.data(), rate, nChannels, nSamples, captureMs);
  return 0;
}

void AudioState::mixChunk(int rate, size_t channels, bool asEchoReference, std::vector<int16_t>& out) {
  {
    std::lock_guard lock(m_remoteMutex);
    pruneEndedSourcesLocked();
  }
  const size_t frames = static_cast<size_t>(rate / 100);
  out.assign(frames * channels, 0);
  m_mixer->Mix(channels, &m_mixFrame);
  const size_t mixedChannels = m_mixFrame.num_channels_;
  if (!m_mixFrame.muted() && mixedChannels == channels && m_mixFrame.samples_per_channel_ > 0) {
    if (m_mixFrame.sample_rate_hz_ == rate && m_mixFrame.samples_per_channel_ == frames) {
      std::memcpy(out.data(), m_mixFrame.data(), out.size() * sizeof(int16_t));
    } else if (m_playoutResampler.InitializeIfNeeded(m_mixFrame.sample_rate_hz_, rate, channels) == 0) {
      m_playoutResampler.Resample(m_mixFrame.data(), m_mixFrame.samples_per_channel_ * channels, out.data(),
                                  out.size());
    }
  }
  if (asEchoReference && m_config.audioProcessing) {
    const webrtc::StreamConfig format(rate, channels);
    m_config.audioProcessing->ProcessReverseStream(out.data(), format, format, out.data());
  }
}

int32_t AudioState::NeedMorePlayData(size_t nSamples, size_t nBytesPerSample, size_t nChannels, uint32_t samplesPerSec,
                                     void* audioSamples, size_t& nSamplesOut, int64_t* elapsed_time_ms,
                                     int64_t* ntp_time_ms) {
  nSamplesOut = 0;
  if (elapsed_time_ms != nullptr) *elapsed_time_ms = -1;
  if (ntp_time_ms != nullptr) *ntp_time_ms = -1;
  // Any length is served from 10 ms mixes; only the format must be sound.
  if (audioSamples == nullptr || nChannels == 0 || nChannels > kMaxChannels ||
      nBytesPerSample != nChannels * sizeof(int16_t) || samplesPerSec < 8000 || samplesPerSec > 48000 ||
      samplesPerSec % 100 != 0 || nSamples > samplesPerSec) {
    return -1;
  }
  const int rate = static_cast<int>(samplesPerSec);
  std::lock_guard lock(m_playoutMutex);
  if (nChannels != m_playFifoChannels || rate != m_playFifoRate) {
    m_playFifo.clear();
    m_playFifoChannels = nChannels;
    m_playFifoRate = rate;
  }
  const size_t wanted = nSamples * nChannels;
  while (m_playFifo.size() < wanted) {
    mixChunk(rate, nChannels, true, m_chunk);
    m_playFifo.insert(m_playFifo.end(), m_chunk.begin(), m_chunk.end());
  }
  std::memcpy(audioSamples, m_playFifo.data(), wanted * sizeof(int16_t));
  m_playFifo.erase(m_playFifo.begin(), m_playFifo.begin() + static_cast<std::ptrdiff_t>(wanted));
  nSamplesOut = nSamples;
  return 0;
}

void AudioState::PullRenderData(int bits_per_sample, int sample_rate, size_t number_of_channels,
                                size_t number_of_frames, void* audio_data, int64_t* elapsed_time_ms,
                                int64_t* ntp_time_ms) {
  if (elapsed_time_ms != nullptr) *elapsed_time_ms = -1;
  if (ntp_time_ms != nullptr) *ntp_time_ms = -1;
  if (audio_data == nullptr || bits_per_sample != 16 ||
      !validFormat(number_of_frames, number_of_channels * sizeof(int16_t), number_of_channels,
                   static_cast<uint32_t>(std::max(sample_rate, 0)))) {
    return;
  }
  std::lock_guard lock(m_playoutMutex);
  std::vector<int16_t> chunk;
  mixChunk(sample_rate, number_of_channels, false, chunk);
  std::memcpy(audio_data, chunk.data(), chunk.size() * sizeof(int16_t));
}

}  // namespace webrtc_engine
