#pragma once

// The module for AudioLayer kDummyAudio: no devices, no audio. Init and
// Terminate succeed so that a call can run without sound; everything else
// says no (-1 or false). Owned through rtc::scoped_refptr; any thread.

#include <atomic>

#include "api/audio/audio_device.h"

namespace webrtc_engine {

class DummyAudioDeviceModule : public webrtc::AudioDeviceModule {
public:
  int32_t ActiveAudioLayer(AudioLayer* audioLayer) const override;
  int32_t RegisterAudioCallback(webrtc::AudioTransport*) override { return 0; }
  int32_t Init() override;
  int32_t Terminate() override;
  bool Initialized() const override { return m_initialized; }

  int16_t PlayoutDevices() override { return m_initialized ? 0 : -1; }
  int16_t RecordingDevices() override { return m_initialized ? 0 : -1; }
  int32_t PlayoutDeviceName(uint16_t, char[webrtc::kAdmMaxDeviceNameSize], char[webrtc::kAdmMaxGuidSize]) override {
    return -1;
  }
  int32_t RecordingDeviceName(uint16_t, char[webrtc::kAdmMaxDeviceNameSize], char[webrtc::kAdmMaxGuidSize]) override {
    return -1;
  }
  int32_t SetPlayoutDevice(uint16_t) override { return -1; }
  int32_t SetPlayoutDevice(WindowsDeviceType) override { return -1; }
  int32_t SetRecordingDevice(uint16_t) override { return -1; }
  int32_t SetRecordingDevice(WindowsDeviceType) override { return -1; }

  int32_t PlayoutIsAvailable(bool* available) override { return no(available); }
  int32_t InitPlayout() override { return -1; }
  bool PlayoutIsInitialized() const override { return false; }
  int32_t RecordingIsAvailable(bool* available) override { return no(available); }
  int32_t InitRecording() override { return -1; }
  bool RecordingIsInitialized() const override { return false; }
  int32_t StartPlayout() override { return -1; }
  int32_t StopPlayout() override { return 0; }
  bool Playing() const override { return false; }
  int32_t StartRecording() override { return -1; }
  int32_t StopRecording() override { return 0; }
  bool Recording() const override { return false; }

  int32_t InitSpeaker() override { return -1; }
  bool SpeakerIsInitialized() const override { return false; }
  int32_t InitMicrophone() override { return -1; }
  bool MicrophoneIsInitialized() const override { return false; }

  int32_t SpeakerVolumeIsAvailable(bool* available) override { return no(available); }
  int32_t SetSpeakerVolume(uint32_t) override { return -1; }
  int32_t SpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MaxSpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MinSpeakerVolume(uint32_t*) const override { return -1; }
  int32_t MicrophoneVolumeIsAvailable(bool* available) override { return no(available); }
  int32_t SetMicrophoneVolume(uint32_t) override { return -1; }
  int32_t MicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t MaxMicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t MinMicrophoneVolume(uint32_t*) const override { return -1; }
  int32_t SpeakerMuteIsAvailable(bool* available) override { return no(available); }
  int32_t SetSpeakerMute(bool) override { return -1; }
  int32_t SpeakerMute(bool*) const override { return -1; }
  int32_t MicrophoneMuteIsAvailable(bool* available) override { return no(available); }
  int32_t SetMicrophoneMute(bool) override { return -1; }
  int32_t MicrophoneMute(bool*) const override { return -1; }

  int32_t StereoPlayoutIsAvailable(bool* available) const override { return no(available); }
  int32_t SetStereoPlayout(bool) override { return -1; }
  int32_t StereoPlayout(bool*) const override { return -1; }
  int32_t StereoRecordingIsAvailable(bool* available) const override { return no(available); }
  int32_t SetStereoRecording(bool) override { return -1; }
  int32_t StereoRecording(bool*) const override { return -1; }
  int32_t PlayoutDelay(uint16_t*) const override { return -1; }

  bool BuiltInAECIsAvailable() const override { return false; }
  bool BuiltInAGCIsAvailable() const override { return false; }
  bool BuiltInNSIsAvailable() const override { return false; }
  int32_t EnableBuiltInAEC(bool) override { return -1; }
  int32_t EnableBuiltInAGC(bool) override { return -1; }
  int32_t EnableBuiltInNS(bool) override { return -1; }

protected:
  ~DummyAudioDeviceModule() override = default;

private:
  // Answers "is it available" with a clear no; -1 without a place for it.
  static int32_t no(bool* available) {
    if (available == nullptr) return -1;
    *available = false;
    return 0;
  }

  std::atomic<bool> m_initialized{false};
};

}  // namespace webrtc_engine
