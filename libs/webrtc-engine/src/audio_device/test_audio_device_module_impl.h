#pragma once

// The module behind webrtc::TestAudioDeviceModule::Create: fake devices from
// its Config, a generated microphone signal, a speaker that records. One
// step (10 ms) of each running direction runs either in Tick() on the
// test's thread or on the module's pacing thread (kRealTime), which exists
// only while a direction runs and is joined when the last one stops.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "audio_device/audio_device_module_base.h"
#include "modules/audio_device/include/test_audio_device_module.h"

namespace webrtc_engine {

class TestAudioDeviceModuleImpl : public AudioDeviceModuleBase<webrtc::TestAudioDeviceModule> {
public:
  explicit TestAudioDeviceModuleImpl(Config config);
  ~TestAudioDeviceModuleImpl() override;

  void SetCaptureSignal(Generator generator) override;
  void Tick(int steps) override;
  std::vector<int16_t> PlayedSamples() const override;
  size_t PlayedChannels() const override;
  void ClearPlayedSamples() override;
  uint64_t CapturedChunks() const override;
  uint64_t PlayedChunks() const override;

protected:
  int32_t BackendInit() override { return 0; }
  void BackendTerminate() override {}
  std::vector<AudioDeviceEntry> BackendDevices(AudioDirection direction) override;
  bool BackendStereoAvailable(AudioDirection direction, size_t index) const override;
  int32_t BackendOpenDevice(AudioDirection direction, size_t index) override;
  void BackendCloseDevice(AudioDirection direction) override;
  int32_t BackendInitStream(AudioDirection direction, size_t channels) override;
  int32_t BackendStartStream(AudioDirection direction) override;
  void BackendStopStream(AudioDirection direction) override;
  bool BackendHasVolume(AudioDirection direction) const override;
  bool BackendSetVolume(AudioDirection direction, double volume) override;
  std::optional<double> BackendVolume(AudioDirection direction) const override;
  bool BackendHasMute(AudioDirection direction) const override;
  bool BackendSetMute(AudioDirection direction, bool mute) override;
  std::optional<bool> BackendMute(AudioDirection direction) const override;
  uint16_t BackendPlayoutDelayMs() const override { return m_config.playoutDelayMs; }

private:
  struct Stream {
    const Device* device = nullptr;  // the open one, from m_config
    double volume = 1.0;
    bool muted = false;
    size_t channels = 1;
    bool running = false;
  };

  const std::vector<Device>& devices(AudioDirection direction) const;
  Stream& stream(AudioDirection direction) { return direction == AudioDirection::kRecording ? m_recording : m_playout; }
  const Stream& stream(AudioDirection direction) const {
    return direction == AudioDirection::kRecording ? m_recording : m_playout;
  }
  void step();
  void startPacer();
  void stopPacer();

  const Config m_config;
  const size_t m_chunkFrames;

  // Guards the streams, the signal and the frame count; held for a whole
  // step, so stopping a stream waits for the step in progress.
  mutable std::mutex m_stepMutex;
  Stream m_recording;
  Stream m_playout;
  Generator m_signal;
  uint64_t m_capturedFrames = 0;
  std::vector<int16_t> m_chunk;

  mutable std::mutex m_playedMutex;
  std::vector<int16_t> m_played;
  size_t m_playedChannels = 1;
  uint64_t m_capturedChunks = 0;
  uint64_t m_playedChunks = 0;

  std::mutex m_pacerMutex;
  std::condition_variable m_pacerWake;
  bool m_pacerQuit = false;
  std::thread m_pacer;
};

}  // namespace webrtc_engine
