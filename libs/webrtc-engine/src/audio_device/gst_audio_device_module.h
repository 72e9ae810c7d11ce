#pragma once

// The platform audio device module over GStreamer. Devices come from
// GStreamer's device providers ("Audio/Source", "Audio/Sink"); index 0 of each list is
// the system default (the device the sound server marks as default, else
// autoaudiosrc / autoaudiosink). Recording runs the device's element into an
// appsink (S16LE, 48 kHz, mono or stereo) and a capture thread hands exact
// 10 ms chunks to the transport; playout has a thread pull 10 ms chunks from
// the transport into an appsrc in front of the device's element, paced by
// the sink. The threads exist between Start... and Stop...
//
// Owned through rtc::scoped_refptr, driven from the worker thread (see
// AudioDeviceModuleBase). Options::extra... add devices made from pipeline
// descriptions ("audiotestsrc is-live=true", "fakesink sync=true") so tests
// can cover the real capture and playout paths without a sound card.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio_device/audio_device_module_base.h"

namespace webrtc_engine {

class GstAudioDeviceModule : public AudioDeviceModuleBase<webrtc::AudioDeviceModule> {
public:
  struct ExtraDevice {
    std::string name;
    std::string guid;
    // A gst-launch description of a source (recording) or sink (playout)
    // with one unlinked pad.
    std::string description;
    bool stereo = true;
  };

  struct Options {
    // Off for tests that must not see the machine's devices.
    bool useSystemDevices = true;
    std::vector<ExtraDevice> extraSources;
    std::vector<ExtraDevice> extraSinks;
  };

  static constexpr int kSampleRateHz = 48000;

  explicit GstAudioDeviceModule(AudioLayer layer) : GstAudioDeviceModule(layer, Options{}) {}
  GstAudioDeviceModule(AudioLayer layer, Options options);
  ~GstAudioDeviceModule() override;

  // True once the running stream of that direction stopped on a pipeline
  // error (a device unplugged); cleared by the next Init....
  bool StreamFailed(AudioDirection direction) const;

protected:
  int32_t BackendInit() override;
  void BackendTerminate() override;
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
  uint16_t BackendPlayoutDelayMs() const override;

private:
  struct Slot;
  struct Stream;

  Stream& stream(AudioDirection direction) const;
  void captureLoop(Stream* s);
  void playoutLoop(Stream* s);

  const Options m_options;
  void startProviders();
  void stopProviders();

  // The started GstDeviceProviders, from Init to Terminate.
  std::vector<void*> m_providers;
  std::unique_ptr<Stream> m_recording;
  std::unique_ptr<Stream> m_playout;
};

}  // namespace webrtc_engine
