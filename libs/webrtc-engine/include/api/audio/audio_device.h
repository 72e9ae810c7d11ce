#pragma once

// The audio device module: lists microphones and speakers, selects one of
// each, captures 10 ms chunks of PCM into an AudioTransport and pulls 10 ms
// chunks for the speaker from it. The call core owns it through
// rtc::scoped_refptr and calls it on one thread (the worker thread); the
// transport is called back on the module's own capture and playout threads.
// Every int32_t result is 0 for success and -1 for an error.

#include <cstddef>
#include <cstdint>

#include "absl/types/optional.h"
#include "api/ref_count.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class TaskQueueFactory;

// Sizes of the name and guid buffers of PlayoutDeviceName and
// RecordingDeviceName (the texts are at most one less).
static constexpr int kAdmMaxDeviceNameSize = 128;
static constexpr int kAdmMaxFileNameSize = 512;
static constexpr int kAdmMaxGuidSize = 128;

// Where captured audio goes and where played audio comes from. Implemented by
// the audio engine; called on the module's capture thread (Recorded...) and
// playout thread (NeedMorePlayData). Samples are interleaved, 16-bit.
class AudioTransport {
public:
  // One captured chunk of nSamples frames (per channel). newMicLevel may be
  // set to ask for another analog microphone level.
  virtual int32_t RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample,
                                          size_t nChannels, uint32_t samplesPerSec, uint32_t totalDelayMS,
                                          int32_t clockDrift, uint32_t currentMicLevel, bool keyPressed,
                                          uint32_t& newMicLevel) = 0;

  // The same with the capture time when the device knows it; a transport that
  // does not care leaves this one alone.
  virtual int32_t RecordedDataIsAvailable(const void* audioSamples, size_t nSamples, size_t nBytesPerSample,
                                          size_t nChannels, uint32_t samplesPerSec, uint32_t totalDelayMS,
                                          int32_t clockDrift, uint32_t currentMicLevel, bool keyPressed,
                                          uint32_t& newMicLevel,
                                          absl::optional<int64_t> /*estimated_capture_time_ns*/) {
    return RecordedDataIsAvailable(audioSamples, nSamples, nBytesPerSample, nChannels, samplesPerSec, totalDelayMS,
                                   clockDrift, currentMicLevel, keyPressed, newMicLevel);
  }

  // Fills audioSamples with nSamples frames to play; nSamplesOut is how many
  // frames it wrote (the device plays silence for the rest).
  virtual int32_t NeedMorePlayData(size_t nSamples, size_t nBytesPerSample, size_t nChannels, uint32_t samplesPerSec,
                                   void* audioSamples, size_t& nSamplesOut, int64_t* elapsed_time_ms,
                                   int64_t* ntp_time_ms) = 0;

  // Mixed far-end audio for consumers other than the speaker (recorders).
  virtual void PullRenderData(int bits_per_sample, int sample_rate, size_t number_of_channels, size_t number_of_frames,
                              void* audio_data, int64_t* elapsed_time_ms, int64_t* ntp_time_ms) = 0;

protected:
  virtual ~AudioTransport() = default;
};

// The microphones and speakers of the machine (or of a test). Index 0 of each
// list, when the list is not empty, is the system's default device.
class AudioDeviceModule : public rtc::RefCountInterface {
public:
  enum AudioLayer {
    kPlatformDefaultAudio = 0,
    kWindowsCoreAudio,
    kWindowsCoreAudio2,
    kLinuxAlsaAudio,
    kLinuxPulseAudio,
    kAndroidJavaAudio,
    kAndroidOpenSLESAudio,
    kAndroidJavaInputAndOpenSLESOutputAudio,
    kAndroidAAudioAudio,
    kAndroidJavaInputAndAAudioOutputAudio,
    kDummyAudio,
  };

  enum WindowsDeviceType { kDefaultCommunicationDevice = -1, kDefaultDevice = -2 };

  // The platform module for kPlatformDefaultAudio, kLinuxAlsaAudio and
  // kLinuxPulseAudio (GStreamer picks the sound system), a module without
  // devices for kDummyAudio; null for any other layer.
  static rtc::scoped_refptr<AudioDeviceModule> Create(AudioLayer audio_layer, TaskQueueFactory* task_queue_factory);

  virtual int32_t ActiveAudioLayer(AudioLayer* audioLayer) const = 0;
  // The transport stays registered until replaced or cleared with null; it
  // must outlive recording and playout.
  virtual int32_t RegisterAudioCallback(AudioTransport* audioCallback) = 0;

  // Init must come before everything else; Terminate stops all and undoes it.
  virtual int32_t Init() = 0;
  virtual int32_t Terminate() = 0;
  virtual bool Initialized() const = 0;

  // Counts are 0 when there are no devices and -1 before Init.
  virtual int16_t PlayoutDevices() = 0;
  virtual int16_t RecordingDevices() = 0;
  // name and guid get zero-terminated texts; the guid is stable for a device
  // across runs and is what the call core selects by.
  virtual int32_t PlayoutDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) = 0;
  virtual int32_t RecordingDeviceName(uint16_t index, char name[kAdmMaxDeviceNameSize], char guid[kAdmMaxGuidSize]) = 0;

  // Refused while that direction is initialised; a bad index keeps the old
  // device.
  virtual int32_t SetPlayoutDevice(uint16_t index) = 0;
  virtual int32_t SetPlayoutDevice(WindowsDeviceType device) = 0;
  virtual int32_t SetRecordingDevice(uint16_t index) = 0;
  virtual int32_t SetRecordingDevice(WindowsDeviceType device) = 0;

  virtual int32_t PlayoutIsAvailable(bool* available) = 0;
  virtual int32_t InitPlayout() = 0;
  virtual bool PlayoutIsInitialized() const = 0;
  virtual int32_t RecordingIsAvailable(bool* available) = 0;
  virtual int32_t InitRecording() = 0;
  virtual bool RecordingIsInitialized() const = 0;

  // Start needs the matching Init; Stop is harmless when already stopped and
  // leaves the direction uninitialised.
  virtual int32_t StartPlayout() = 0;
  virtual int32_t StopPlayout() = 0;
  virtual bool Playing() const = 0;
  virtual int32_t StartRecording() = 0;
  virtual int32_t StopRecording() = 0;
  virtual bool Recording() const = 0;

  virtual int32_t InitSpeaker() = 0;
  virtual bool SpeakerIsInitialized() const = 0;
  virtual int32_t InitMicrophone() = 0;
  virtual bool MicrophoneIsInitialized() const = 0;

  // Volumes need InitSpeaker / InitMicrophone and a device that has one.
  virtual int32_t SpeakerVolumeIsAvailable(bool* available) = 0;
  virtual int32_t SetSpeakerVolume(uint32_t volume) = 0;
  virtual int32_t SpeakerVolume(uint32_t* volume) const = 0;
  virtual int32_t MaxSpeakerVolume(uint32_t* maxVolume) const = 0;
  virtual int32_t MinSpeakerVolume(uint32_t* minVolume) const = 0;

  virtual int32_t MicrophoneVolumeIsAvailable(bool* available) = 0;
  virtual int32_t SetMicrophoneVolume(uint32_t volume) = 0;
  virtual int32_t MicrophoneVolume(uint32_t* volume) const = 0;
  virtual int32_t MaxMicrophoneVolume(uint32_t* maxVolume) const = 0;
  virtual int32_t MinMicrophoneVolume(uint32_t* minVolume) const = 0;

  virtual int32_t SpeakerMuteIsAvailable(bool* available) = 0;
  virtual int32_t SetSpeakerMute(bool enable) = 0;
  virtual int32_t SpeakerMute(bool* enabled) const = 0;

  virtual int32_t MicrophoneMuteIsAvailable(bool* available) = 0;
  virtual int32_t SetMicrophoneMute(bool enable) = 0;
  virtual int32_t MicrophoneMute(bool* enabled) const = 0;

  // Stereo is chosen before InitPlayout / InitRecording.
  virtual int32_t StereoPlayoutIsAvailable(bool* available) const = 0;
  virtual int32_t SetStereoPlayout(bool enable) = 0;
  virtual int32_t StereoPlayout(bool* enabled) const = 0;
  virtual int32_t StereoRecordingIsAvailable(bool* available) const = 0;
  virtual int32_t SetStereoRecording(bool enable) = 0;
  virtual int32_t StereoRecording(bool* enabled) const = 0;

  // Milliseconds of audio queued between the transport and the speaker.
  virtual int32_t PlayoutDelay(uint16_t* delayMS) const = 0;

  // No platform echo canceller, gain control or noise suppression here: the
  // audio processing module does that work.
  virtual bool BuiltInAECIsAvailable() const = 0;
  virtual bool BuiltInAGCIsAvailable() const = 0;
  virtual bool BuiltInNSIsAvailable() const = 0;
  virtual int32_t EnableBuiltInAEC(bool enable) = 0;
  virtual int32_t EnableBuiltInAGC(bool enable) = 0;
  virtual int32_t EnableBuiltInNS(bool enable) = 0;

  // Times the speaker ran dry; -1 when the module does not count them.
  virtual int32_t GetPlayoutUnderrunCount() const { return -1; }

protected:
  ~AudioDeviceModule() override = default;
};

}  // namespace webrtc
