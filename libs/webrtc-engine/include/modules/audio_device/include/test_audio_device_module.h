#pragma once

// An audio device module for tests: fake microphones and speakers with the
// names and guids the test chooses, a "microphone" that plays a generated or
// recorded signal into the registered AudioTransport, and a "speaker" that
// keeps everything the transport gave it for the test to read. It follows the
// same state rules as the platform module (Init first, Init... before
// Start..., no device switch while a direction is initialised).
//
// Which one to use:
// - kManual pacing (the default) for unit tests: nothing moves until the test
//   calls Tick(), which runs one 10 ms step of capture and of playout on the
//   calling thread. Fully deterministic.
// - kRealTime pacing for tests through the whole call (peer connection,
//   encoders): a thread of the module steps every 10 ms of the steady clock
//   while recording or playout runs, like a sound card would.
// - The platform module (AudioDeviceModule::Create) needs real devices; on a
//   machine without any it lists none.
//
// Created with Create(), owned through rtc::scoped_refptr. The module API is
// for one thread at a time (the worker thread); the accessors below may be
// called from any thread. The transport is called on the pacing thread or on
// the thread calling Tick().

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "api/audio/audio_device.h"
#include "api/scoped_refptr.h"

namespace webrtc {

class TestAudioDeviceModule : public AudioDeviceModule {
public:
  struct Device {
    std::string name;
    std::string guid;
    bool stereo = true;     // can record / play two channels
    bool hasVolume = true;  // has a volume control (0..255)
    bool hasMute = true;
  };

  enum class Pacing { kManual, kRealTime };

  struct Config {
    // Index 0 is the default device. Empty lists make a machine without
    // devices.
    std::vector<Device> recordingDevices = {{"Default microphone", "default"}, {"Test microphone", "test-mic-1"}};
    std::vector<Device> playoutDevices = {{"Default speaker", "default"}, {"Test speaker", "test-speaker-1"}};
    Pacing pacing = Pacing::kManual;
    // Rate of both directions.
    int sampleRateHz = 48000;
    // What PlayoutDelay reports.
    uint16_t playoutDelayMs = 0;
  };

  // Fills `frames` interleaved frames of `channels` channels. `firstFrame`
  // counts frames since recording started, so a generator needs no state of
  // its own to be continuous.
  using Generator =
      std::function<void(int16_t* out, size_t frames, size_t channels, int sampleRateHz, uint64_t firstFrame)>;

  static Generator Silence();
  static Generator SineTone(double frequencyHz, int16_t amplitude);
  // Plays `samples` (interleaved, `channels` channels) once, then silence, or
  // over and over. Mono is spread to stereo, stereo averaged to mono.
  static Generator FromSamples(std::vector<int16_t> samples, size_t channels, bool loop);
  // A 16-bit PCM WAV file at the module's rate, mono or stereo. An empty
  // generator and the reason in `error` when the file is missing, not WAV, or
  // of another format.
  static Generator FromWavFile(const std::string& path, int expectedSampleRateHz, bool loop, std::string* error);
  // Headerless interleaved 16-bit little-endian samples.
  static Generator FromRawFile(const std::string& path, size_t channels, bool loop, std::string* error);

  static rtc::scoped_refptr<TestAudioDeviceModule> Create(Config config);
  static rtc::scoped_refptr<TestAudioDeviceModule> Create() { return Create(Config{}); }

  // The signal of the microphone (all fake microphones play the same one);
  // silence until set. Takes effect at the next step.
  virtual void SetCaptureSignal(Generator generator) = 0;

  // kManual: one 10 ms step for each direction that is running, `steps`
  // times. Does nothing for a direction that is not running. Not to be used
  // with kRealTime.
  virtual void Tick(int steps = 1) = 0;

  // Everything played so far (interleaved, PlayedChannels() channels), and
  // counts of 10 ms steps.
  virtual std::vector<int16_t> PlayedSamples() const = 0;
  virtual size_t PlayedChannels() const = 0;
  virtual void ClearPlayedSamples() = 0;
  virtual uint64_t CapturedChunks() const = 0;
  virtual uint64_t PlayedChunks() const = 0;

protected:
  ~TestAudioDeviceModule() override = default;
};

}  // namespace webrtc
