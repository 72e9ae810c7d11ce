#pragma once

// The state rules every audio device module of the engine shares, written
// once: Init before anything, a device chosen by index and opened by
// InitMicrophone / InitSpeaker, Init... before Start..., no device or stereo
// change while a direction is initialised, Stop... idempotent, Terminate
// stops everything. The platform module and the test module derive from it
// and supply the devices and streams through the Backend... hooks.
//
// The public calls take one mutex, so they may come from any thread, but
// the call core makes them on its worker thread. The hooks run under that
// mutex. The transport is called from the derived module's audio threads
// through DeliverRecorded / PullPlayout, under a second mutex, so a
// transport must not call back into the module. A derived class must call
// Terminate() in its destructor, before its own members go.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/audio/audio_device.h"

namespace webrtc_engine {

enum class AudioDirection { kRecording, kPlayout };

struct AudioDeviceEntry {
  std::string name;
  std::string guid;
};

template <class Interface>
class AudioDeviceModuleBase : public Interface {
public:
  using AudioLayer = webrtc::AudioDeviceModule::AudioLayer;
  using WindowsDeviceType = webrtc::AudioDeviceModule::WindowsDeviceType;

  // The volume scale of the module API; the devices' own scales are mapped
  // onto it linearly.
  static constexpr uint32_t kMaxVolume = 255;

  int32_t ActiveAudioLayer(AudioLayer* audioLayer) const override;
  int32_t RegisterAudioCallback(webrtc::AudioTransport* audioCallback) override;

  int32_t Init() override;
  int32_t Terminate() override;
  bool Initialized() const override;

  int16_t PlayoutDevices() override;
  int16_t RecordingDevices() override;
  int32_t PlayoutDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                            char guid[webrtc::kAdmMaxGuidSize]) override;
  int32_t RecordingDeviceName(uint16_t index, char name[webrtc::kAdmMaxDeviceNameSize],
                              char guid[webrtc::kAdmMaxGuidSize]) override;

  int32_t SetPlayoutDevice(uint16_t index) override;
  int32_t SetPlayoutDevice(WindowsDeviceType device) override;
  int32_t SetRecordingDevice(uint16_t index) override;
  int32_t SetRecordingDevice(WindowsDeviceType device) override;

  int32_t PlayoutIsAvailable(bool* available) override;
  int32_t InitPlayout() override;
  bool PlayoutIsInitialized() const override;
  int32_t RecordingIsAvailable(bool* available) override;
  int32_t InitRecording() override;
  bool RecordingIsInitialized() const override;

  int32_t StartPlayout() override;
  int32_t StopPlayout() override;
  bool Playing() const override;
  int32_t StartRecording() override;
  int32_t StopRecording() override;
  bool Recording() const override;

  int32_t InitSpeaker() override;
  bool SpeakerIsInitialized() const override;
  int32_t InitMicrophone() override;
  bool MicrophoneIsInitialized() const override;

  int32_t SpeakerVolumeIsAvailable(bool* available) override;
  int32_t SetSpeakerVolume(uint32_t volume) override;
  int32_t SpeakerVolume(uint32_t* volume) const override;
  int32_t MaxSpeakerVolume(uint32_t* maxVolume) const override;
  int32_t MinSpeakerVolume(uint32_t* minVolume) const override;

  int32_t MicrophoneVolumeIsAvailable(bool* available) override;
  int32_t SetMicrophoneVolume(uint32_t volume) override;
  int32_t MicrophoneVolume(uint32_t* volume) const override;
  int32_t MaxMicrophoneVolume(uint32_t* maxVolume) const override;
  int32_t MinMicrophoneVolume(uint32_t* minVolume) const override;

  int32_t SpeakerMuteIsAvailable(bool* available) override;
  int32_t SetSpeakerMute(bool enable) override;
  int32_t SpeakerMute(bool* enabled) const override;
  int32_t MicrophoneMuteIsAvailable(bool* available) override;
  int32_t SetMicrophoneMute(bool enable) override;
  int32_t MicrophoneMute(bool* enabled) const override;

  int32_t StereoPlayoutIsAvailable(bool* available) const override;
  int32_t SetStereoPlayout(bool enable) override;
  int32_t StereoPlayout(bool* enabled) const override;
  int32_t StereoRecordingIsAvailable(bool* available) const override;
  int32_t SetStereoRecording(bool enable) override;
  int32_t StereoRecording(bool* enabled) const override;

  int32_t PlayoutDelay(uint16_t* delayMS) const override;

  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override { return false; }
  bool BuiltInNSIsAvailable() const override { return false; }
  int32_t EnableBuiltInAEC(bool) override { return -1; }
  int32_t EnableBuiltInAGC(bool) override { return -1; }
  int32_t EnableBuiltInNS(bool) override { return -1; }

protected:
  explicit AudioDeviceModuleBase(AudioLayer layer) : m_layer(layer) {}
  ~AudioDeviceModuleBase() override = default;

  // Prepares the device lists; -1 makes Init fail.
  virtual int32_t BackendInit() = 0;
  virtual void BackendTerminate() = 0;
  // The current devices of a direction, the default first. Called for every
  // count, so it may look again.
  virtual std::vector<AudioDeviceEntry> BackendDevices(AudioDirection direction) = 0;
  virtual bool BackendStereoAvailable(AudioDirection direction, size_t index) const = 0;
  // Opens device `index` of the last list (InitMicrophone / InitSpeaker).
  virtual int32_t BackendOpenDevice(AudioDirection direction, size_t index) = 0;
  virtual void BackendCloseDevice(AudioDirection direction) = 0;
  // Prepares the stream of the opened device (Init...), starts it
  // (Start...), stops and releases it (Stop...; after Init... alone too).
  // Once StopStream returns, no audio thread of the direction runs.
  virtual int32_t BackendInitStream(AudioDirection direction, size_t channels) = 0;
  virtual int32_t BackendStartStream(AudioDirection direction) = 0;
  virtual void BackendStopStream(AudioDirection direction) = 0;
  // Volume 0..1 and mute of the opened device; nullopt / false when it has
  // none.
  virtual bool BackendHasVolume(AudioDirection direction) const = 0;
  virtual bool BackendSetVolume(AudioDirection direction, double volume) = 0;
  virtual std::optional<double> BackendVolume(AudioDirection direction) const = 0;
  virtual bool BackendHasMute(AudioDirection direction) const = 0;
  virtual bool BackendSetMute(AudioDirection direction, bool mute) = 0;
  virtual std::optional<bool> BackendMute(AudioDirection direction) const = 0;
  virtual uint16_t BackendPlayoutDelayMs() const = 0;

  // For the audio threads: hand one captured chunk to the transport, or
  // fill `samples` (frames x channels) from it, zeroing what it leaves.
  // Without a transport the chunk is dropped / silence is played.
  void DeliverRecorded(const int16_t* samples, size_t frames, size_t channels, int sampleRateHz, uint32_t delayMs);
  size_t PullPlayout(int16_t* samples, size_t frames, size_t channels, int sampleRateHz);

private:
  struct Side {
    std::vector<AudioDeviceEntry> devices;
    size_t index = 0;  // the selected device; 0 = the default
    bool deviceOpen = false;
    bool streamInitialized = false;
    bool running = false;
    bool stereo = false;
  };

  Side& side(AudioDirection direction) { return direction == AudioDirection::kRecording ? m_recording : m_playout; }
  const Side& side(AudioDirection direction) const {
    return direction == AudioDirection::kRecording ? m_recording : m_playout;
  }

  int16_t countDevices(AudioDirection direction);
  int32_t deviceName(AudioDirection direction, uint16_t index, char* name, char* guid);
  int32_t setDevice(AudioDirection direction, uint16_t index);
  int32_t isAvailable(AudioDirection direction, bool* available);
  int32_t initStream(AudioDirection direction);
  int32_t startStream(AudioDirection direction);
  int32_t stopStream(AudioDirection direction);
  int32_t openDevice(AudioDirection direction);
  int32_t volumeIsAvailable(AudioDirection direction, bool* available);
  int32_t setVolume(AudioDirection direction, uint32_t volume);
  int32_t volume(AudioDirection direction, uint32_t* volume) const;
  int32_t volumeBound(AudioDirection direction, uint32_t* value, uint32_t bound) const;
  int32_t muteIsAvailable(AudioDirection direction, bool* available);
  int32_t setMute(AudioDirection direction, bool enable);
  int32_t mute(AudioDirection direction, bool* enabled) const;
  int32_t stereoIsAvailable(AudioDirection direction, bool* available) const;
  int32_t setStereo(AudioDirection direction, bool enable);
  int32_t stereo(AudioDirection direction, bool* enabled) const;
  void terminateLocked();

  const AudioLayer m_layer;
  mutable std::mutex m_mutex;
  bool m_initialized = false;
  Side m_recording;
  Side m_playout;

  std::mutex m_transportMutex;
  webrtc::AudioTransport* m_transport = nullptr;
  // The microphone level the transport is told about, 0..kMaxVolume.
  std::atomic<uint32_t> m_micLevel{0};
};

}  // namespace webrtc_engine
