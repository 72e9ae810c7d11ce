#include "audio_device/test_audio_device_module_impl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>

#include "audio_device/wav_file.h"
#include "rtc_base/ref_counted_object.h"

namespace webrtc {

TestAudioDeviceModule::Generator TestAudioDeviceModule::Silence() {
  return [](int16_t* out, size_t frames, size_t channels, int, uint64_t) {
    std::fill(out, out + frames * channels, int16_t{0});
  };
}

TestAudioDeviceModule::Generator TestAudioDeviceModule::SineTone(double frequencyHz, int16_t amplitude) {
  return [frequencyHz, amplitude](int16_t* out, size_t frames, size_t channels, int sampleRateHz, uint64_t firstFrame) {
    for (size_t i = 0; i < frames; ++i) {
      // The phase from the frame number keeps the tone continuous across
      // chunks without drifting.
      const double phase = 2 * std::numbers::pi * frequencyHz *
                           static_cast<double>((firstFrame + i) % static_cast<uint64_t>(sampleRateHz)) / sampleRateHz;
      const auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(phase)));
      std::fill(out + i * channels, out + (i + 1) * channels, value);
    }
  };
}

TestAudioDeviceModule::Generator TestAudioDeviceModule::FromSamples(std::vector<int16_t> samples, size_t channels,
                                                                    bool loop) {
  if (channels != 1 && channels != 2) return Silence();
  auto clip = std::make_shared<const std::vector<int16_t>>(std::move(samples));
  return [clip, channels, loop](int16_t* out, size_t frames, size_t outChannels, int, uint64_t firstFrame) {
    const uint64_t clipFrames = clip->size() / channels;
    for (size_t i = 0; i < frames; ++i) {
      uint64_t frame = firstFrame + i;
      int16_t* dst = out + i * outChannels;
      if (clipFrames == 0 || (!loop && frame >= clipFrames)) {
        std::fill(dst, dst + outChannels, int16_t{0});
        continue;
      }
      frame %= clipFrames;
      const int16_t* src = clip->data() + frame * channels;
      if (channels == outChannels) {
        std::copy(src, src + channels, dst);
      } else if (channels == 1) {
        std::fill(dst, dst + outChannels, src[0]);
      } else {
        const int16_t mixed = static_cast<int16_t>((src[0] + src[1]) / 2);
        std::fill(dst, dst + outChannels, mixed);
      }
    }
  };
}

TestAudioDeviceModule::Generator TestAudioDeviceModule::FromWavFile(const std::string& path, int expectedSampleRateHz,
                                                                    bool loop, std::string* error) {
  std::optional<webrtc_engine::PcmClip> clip = webrtc_engine::ReadWavFile(path, error);
  if (!clip) return nullptr;
  if (clip->sampleRateHz != expectedSampleRateHz) {
    if (error != nullptr) {
      *error = "sample rate " + std::to_string(clip->sampleRateHz) + " Hz, the module runs at " +
               std::to_string(expectedSampleRateHz) + " Hz";
    }
    return nullptr;
  }
  return FromSamples(std::move(clip->samples), clip->channels, loop);
}

TestAudioDeviceModule::Generator TestAudioDeviceModule::FromRawFile(const std::string& path, size_t channels, bool loop,
                                                                    std::string* error) {
  std::optional<webrtc_engine::PcmClip> clip = webrtc_engine::ReadRawPcmFile(path, channels, 0, error);
  if (!clip) return nullptr;
  return FromSamples(std::move(clip->samples), clip->channels, loop);
}

rtc::scoped_refptr<TestAudioDeviceModule> TestAudioDeviceModule::Create(Config config) {
  if (config.sampleRateHz < 8000 || config.sampleRateHz > 192000 || config.sampleRateHz % 100 != 0) return nullptr;
  return rtc::scoped_refptr<TestAudioDeviceModule>(
      new rtc::RefCountedObject<webrtc_engine::TestAudioDeviceModuleImpl>(std::move(config)));
}

}  // namespace webrtc

namespace webrtc_engine {

TestAudioDeviceModuleImpl::TestAudioDeviceModuleImpl(Config config)
    : AudioDeviceModuleBase(webrtc::AudioDeviceModule::kDummyAudio),
      m_config(std::move(config)),
      m_chunkFrames(static_cast<size_t>(m_config.sampleRateHz / 100)),
      m_signal(Silence()) {}

TestAudioDeviceModuleImpl::~TestAudioDeviceModuleImpl() {
  Terminate();
}

const std::vector<webrtc::TestAudioDeviceModule::Device>& TestAudioDeviceModuleImpl::devices(
    AudioDirection direction) const {
  return direction == AudioDirection::kRecording ? m_config.recordingDevices : m_config.playoutDevices;
}

std::vector<AudioDeviceEntry> TestAudioDeviceModuleImpl::BackendDevices(AudioDirection direction) {
  std::vector<AudioDeviceEntry> entries;
  for (const Device& device : devices(direction)) entries.push_back({device.name, device.guid});
  return entries;
}

bool TestAudioDeviceModuleImpl::BackendStereoAvailable(AudioDirection direction, size_t index) const {
  return index < devices(direction).size() && devices(direction)[index].stereo;
}

int32_t TestAudioDeviceModuleImpl::BackendOpenDevice(AudioDirection direction, size_t index) {
  if (index >= devices(direction).size()) return -1;
  std::lock_guard<std::mutex> lock(m_stepMutex);
  stream(direction) = Stream{&devices(direction)[index]};
  return 0;
}

void TestAudioDeviceModuleImpl::BackendCloseDevice(AudioDirection direction) {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  stream(direction).device = nullptr;
}

int32_t TestAudioDeviceModuleImpl::BackendInitStream(AudioDirection direction, size_t channels) {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  stream(direction).channels = channels;
  if (direction == AudioDirection::kRecording) {
    m_capturedFrames = 0;
  } else {
    std::lock_guard<std::mutex> playedLock(m_playedMutex);
    m_played.clear();
    m_playedChannels = channels;
  }
  return 0;
}

int32_t TestAudioDeviceModuleImpl::BackendStartStream(AudioDirection direction) {
  {
    std::lock_guard<std::mutex> lock(m_stepMutex);
    stream(direction).running = true;
  }
  if (m_config.pacing == Pacing::kRealTime) startPacer();
  return 0;
}

void TestAudioDeviceModuleImpl::BackendStopStream(AudioDirection direction) {
  bool anyRunning = false;
  {
    // Waits for a step in progress: after this no chunk of the direction
    // moves.
    std::lock_guard<std::mutex> lock(m_stepMutex);
    stream(direction).running = false;
    anyRunning = m_recording.running || m_playout.running;
  }
  if (!anyRunning) stopPacer();
}

bool TestAudioDeviceModuleImpl::BackendHasVolume(AudioDirection direction) const {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  return stream(direction).device != nullptr && stream(direction).device->hasVolume;
}

bool TestAudioDeviceModuleImpl::BackendSetVolume(AudioDirection direction, double volume) {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  stream(direction).volume = volume;
  return true;
}

std::optional<double> TestAudioDeviceModuleImpl::BackendVolume(AudioDirection direction) const {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  const Stream& s = stream(direction);
  if (s.device == nullptr || !s.device->hasVolume) return std::nullopt;
  return s.volume;
}

bool TestAudioDeviceModuleImpl::BackendHasMute(AudioDirection direction) const {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  return stream(direction).device != nullptr && stream(direction).device->hasMute;
}

bool TestAudioDeviceModuleImpl::BackendSetMute(AudioDirection direction, bool mute) {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  stream(direction).muted = mute;
  return true;
}

std::optional<bool> TestAudioDeviceModuleImpl::BackendMute(AudioDirection direction) const {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  const Stream& s = stream(direction);
  if (s.device == nullptr || !s.device->hasMute) return std::nullopt;
  return s.muted;
}

void TestAudioDeviceModuleImpl::SetCaptureSignal(Generator generator) {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  m_signal = generator ? std::move(generator) : Silence();
}

void TestAudioDeviceModuleImpl::Tick(int steps) {
  for (int i = 0; i < steps; ++i) step();
}

void TestAudioDeviceModuleImpl::step() {
  std::lock_guard<std::mutex> lock(m_stepMutex);
  const int rate = m_config.sampleRateHz;
  if (m_recording.running) {
    const size_t channels = m_recording.channels;
    m_chunk.resize(m_chunkFrames * channels);
    if (m_recording.muted) {
      std::fill(m_chunk.begin(), m_chunk.end(), int16_t{0});
    } else {
      m_signal(m_chunk.data(), m_chunkFrames, channels, rate, m_capturedFrames);
      if (m_recording.volume < 1.0) {
        for (int16_t& sample : m_chunk) sample = static_cast<int16_t>(std::lround(sample * m_recording.volume));
      }
    }
    m_capturedFrames += m_chunkFrames;
    DeliverRecorded(m_chunk.data(), m_chunkFrames, channels, rate, 0);
    std::lock_guard<std::mutex> playedLock(m_playedMutex);
    ++m_capturedChunks;
  }
  if (m_playout.running) {
    const size_t channels = m_playout.channels;
    m_chunk.resize(m_chunkFrames * channels);
    PullPlayout(m_chunk.data(), m_chunkFrames, channels, rate);
    // What the speaker got from the transport, before its own volume.
    std::lock_guard<std::mutex> playedLock(m_playedMutex);
    m_played.insert(m_played.end(), m_chunk.begin(), m_chunk.end());
    ++m_playedChunks;
  }
}

void TestAudioDeviceModuleImpl::startPacer() {
  std::lock_guard<std::mutex> lock(m_pacerMutex);
  if (m_pacer.joinable()) return;
  m_pacerQuit = false;
  m_pacer = std::thread([this] {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> pacerLock(m_pacerMutex);
    while (true) {
      next += std::chrono::milliseconds(10);
      if (m_pacerWake.wait_until(pacerLock, next, [this] { return m_pacerQuit; })) return;
      pacerLock.unlock();
      step();
      pacerLock.lock();
    }
  });
}

void TestAudioDeviceModuleImpl::stopPacer() {
  std::thread pacer;
  {
    std::lock_guard<std::mutex> lock(m_pacerMutex);
    m_pacerQuit = true;
    pacer = std::move(m_pacer);
  }
  m_pacerWake.notify_all();
  if (pacer.joinable()) pacer.join();
}

std::vector<int16_t> TestAudioDeviceModuleImpl::PlayedSamples() const {
  std::lock_guard<std::mutex> lock(m_playedMutex);
  return m_played;
}

size_t TestAudioDeviceModuleImpl::PlayedChannels() const {
  std::lock_guard<std::mutex> lock(m_playedMutex);
  return m_playedChannels;
}

void TestAudioDeviceModuleImpl::ClearPlayedSamples() {
  std::lock_guard<std::mutex> lock(m_playedMutex);
  m_played.clear();
}

uint64_t TestAudioDeviceModuleImpl::CapturedChunks() const {
  std::lock_guard<std::mutex> lock(m_playedMutex);
  return m_capturedChunks;
}

uint64_t TestAudioDeviceModuleImpl::PlayedChunks() const {
  std::lock_guard<std::mutex> lock(m_playedMutex);
  return m_playedChunks;
}

}  // namespace webrtc_engine
