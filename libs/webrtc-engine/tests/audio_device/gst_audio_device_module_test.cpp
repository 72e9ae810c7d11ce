// The GStreamer audio device module: against the machine's own devices
// (often none: it must say so cleanly) and against GStreamer test elements
// standing in for a microphone and a speaker, which run the real capture
// and playout threads and pipelines.

#include "audio_device/gst_audio_device_module.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "api/make_ref_counted.h"
#include "recording_transport.h"

namespace {

using webrtc::AudioDeviceModule;
using webrtc_engine::AudioDirection;
using webrtc_engine::GstAudioDeviceModule;
using webrtc_engine::test::RecordingTransport;

rtc::scoped_refptr<GstAudioDeviceModule> makeModule(GstAudioDeviceModule::Options options) {
  return rtc::scoped_refptr<GstAudioDeviceModule>(
      new rtc::RefCountedObject<GstAudioDeviceModule>(AudioDeviceModule::kPlatformDefaultAudio, std::move(options)));
}

// A sine microphone and a clock-paced speaker, nothing of the machine's.
GstAudioDeviceModule::Options testDevices() {
  GstAudioDeviceModule::Options options;
  options.useSystemDevices = false;
  options.extraSources = {
      {"Sine microphone", "test-sine", "audiotestsrc is-live=true wave=sine freq=1000"},
      {"Broken microphone", "test-broken", "no-such-element-anywhere"},
      {"Mono microphone", "test-mono", "audiotestsrc is-live=true ! capsfilter caps=audio/x-raw,channels=1", false}};
  options.extraSinks = {{"Paced speaker", "test-sink", "fakesink sync=true"}};
  return options;
}

int countThreads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

// Polls until `condition` holds; false after `timeout`.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string recordingGuid(AudioDeviceModule& adm, uint16_t index) {
  char name[webrtc::kAdmMaxDeviceNameSize] = {};
  char guid[webrtc::kAdmMaxGuidSize] = {};
  if (adm.RecordingDeviceName(index, name, guid) != 0) return "<error>";
  return guid;
}

TEST(GstAudioDeviceModuleTest, TheMachinesDevicesListWithoutTrouble) {
  auto adm = AudioDeviceModule::Create(AudioDeviceModule::kPlatformDefaultAudio, nullptr);
  ASSERT_NE(adm, nullptr);
  ASSERT_EQ(adm->Init(), 0);
  const int16_t microphones = adm->RecordingDevices();
  const int16_t speakers = adm->PlayoutDevices();
  ASSERT_GE(microphones, 0);
  ASSERT_GE(speakers, 0);
  for (int16_t i = 0; i < microphones; ++i) {
    char name[webrtc::kAdmMaxDeviceNameSize] = {};
    char guid[webrtc::kAdmMaxGuidSize] = {};
    ASSERT_EQ(adm->RecordingDeviceName(static_cast<uint16_t>(i), name, guid), 0);
    EXPECT_NE(guid[0], '\0');
  }
  if (microphones > 0) {
    EXPECT_EQ(recordingGuid(*adm, 0), "default");
  }
  if (microphones == 0) {
    // The usual build machine: clear refusals, no hang.
    EXPECT_EQ(adm->SetRecordingDevice(0), -1);
    EXPECT_EQ(adm->InitRecording(), -1);
    EXPECT_EQ(adm->StartRecording(), -1);
    EXPECT_FALSE(adm->Recording());
  }
  if (speakers == 0) {
    EXPECT_EQ(adm->InitPlayout(), -1);
    EXPECT_EQ(adm->StartPlayout(), -1);
  }
  EXPECT_EQ(adm->Terminate(), 0);
}

TEST(GstAudioDeviceModuleTest, ExtraDevicesListAfterADefaultEntry) {
  auto adm = makeModule(testDevices());
  ASSERT_EQ(adm->Init(), 0);
  ASSERT_EQ(adm->RecordingDevices(), 4);
  ASSERT_EQ(adm->PlayoutDevices(), 2);
  char name[webrtc::kAdmMaxDeviceNameSize] = {};
  char guid[webrtc::kAdmMaxGuidSize] = {};
  ASSERT_EQ(adm->RecordingDeviceName(0, name, guid), 0);
  EXPECT_STREQ(name, "Default (Sine microphone)");
  EXPECT_STREQ(guid, "default");
  EXPECT_EQ(recordingGuid(*adm, 1), "test-sine");
  EXPECT_EQ(recordingGuid(*adm, 3), "test-mono");
  EXPECT_EQ(recordingGuid(*adm, 4), "<error>");
  bool stereo = true;
  ASSERT_EQ(adm->SetRecordingDevice(3), 0);
  ASSERT_EQ(adm->StereoRecordingIsAvailable(&stereo), 0);
  EXPECT_FALSE(stereo);
}

TEST(GstAudioDeviceModuleTest, ABrokenDeviceFailsInitAndLosesNothing) {
  RecordingTransport transport;  // outlives the module's threads
  auto adm = makeModule(testDevices());
  ASSERT_EQ(adm->Init(), 0);
  ASSERT_EQ(adm->SetRecordingDevice(2), 0);
  EXPECT_EQ(adm->InitMicrophone(), -1);
  EXPECT_EQ(adm->InitRecording(), -1);
  EXPECT_EQ(adm->StartRecording(), -1);
  EXPECT_FALSE(adm->RecordingIsInitialized());
  // The module still works with a good device.
  adm->RegisterAudioCallback(&transport);
  ASSERT_EQ(adm->SetRecordingDevice(1), 0);
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  EXPECT_TRUE(transport.waitCaptured(3));
}

TEST(GstAudioDeviceModuleTest, CaptureDeliversExact10MsChunksInTheChosenLayout) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    RecordingTransport transport;
    auto adm = makeModule(testDevices());
    ASSERT_EQ(adm->Init(), 0);
    adm->RegisterAudioCallback(&transport);
    ASSERT_EQ(adm->SetRecordingDevice(1), 0);
    ASSERT_EQ(adm->InitMicrophone(), 0);
    ASSERT_EQ(adm->SetStereoRecording(stereo), 0);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    EXPECT_TRUE(adm->Recording());
    ASSERT_TRUE(transport.waitCaptured(10));
    ASSERT_EQ(adm->StopRecording(), 0);
    const size_t channels = stereo ? 2 : 1;
    int peak = 0;
    for (const auto& chunk : transport.captured()) {
      ASSERT_EQ(chunk.frames, 480u);
      ASSERT_EQ(chunk.channels, channels);
      ASSERT_EQ(chunk.bytesPerFrame, 2 * channels);
      ASSERT_EQ(chunk.rate, 48000u);
      for (int16_t s : chunk.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 1000);  // the tone got through, not silence
    EXPECT_FALSE(adm->StreamFailed(AudioDirection::kRecording));
    // Nothing arrives after the stop returned.
    const size_t count = transport.capturedCount();
    EXPECT_EQ(adm->StopRecording(), 0);
    EXPECT_EQ(transport.capturedCount(), count);
  }
}

TEST(GstAudioDeviceModuleTest, PlayoutPullsChunksIntoTheSink) {
  RecordingTransport transport;
  auto adm = makeModule(testDevices());
  ASSERT_EQ(adm->Init(), 0);
  adm->RegisterAudioCallback(&transport);
  ASSERT_EQ(adm->SetPlayoutDevice(1), 0);
  ASSERT_EQ(adm->InitSpeaker(), 0);
  bool stereo = false;
  ASSERT_EQ(adm->StereoPlayoutIsAvailable(&stereo), 0);
  ASSERT_EQ(adm->SetStereoPlayout(stereo), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  EXPECT_TRUE(adm->Playing());
  ASSERT_TRUE(transport.waitPulls(10));
  uint16_t delay = 0;
  ASSERT_EQ(adm->PlayoutDelay(&delay), 0);
  EXPECT_GT(delay, 0);
  ASSERT_EQ(adm->StopPlayout(), 0);
  const size_t pulls = transport.pulls();
  EXPECT_EQ(adm->StopPlayout(), 0);
  EXPECT_EQ(transport.pulls(), pulls);
  EXPECT_FALSE(adm->StreamFailed(AudioDirection::kPlayout));
}

TEST(GstAudioDeviceModuleTest, RestartsAndSwitchesLikeTheCallCoreDoes) {
  RecordingTransport transport;
  auto adm = makeModule(testDevices());
  ASSERT_EQ(adm->Init(), 0);
  adm->RegisterAudioCallback(&transport);
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  ASSERT_TRUE(transport.waitCaptured(2));
  EXPECT_EQ(adm->SetRecordingDevice(3), -1);  // refused while running
  for (uint16_t index : {3, 1, 0}) {
    ASSERT_EQ(adm->StopRecording(), 0);
    ASSERT_EQ(adm->SetRecordingDevice(index), 0);
    ASSERT_EQ(adm->InitMicrophone(), 0);
    bool stereo = false;
    ASSERT_EQ(adm->StereoRecordingIsAvailable(&stereo), 0);
    ASSERT_EQ(adm->SetStereoRecording(stereo), 0);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    ASSERT_TRUE(transport.waitCaptured(transport.capturedCount() + 2)) << index;
    EXPECT_EQ(transport.captured().back().channels, stereo ? 2u : 1u);
  }
  ASSERT_TRUE(transport.waitPulls(3));
  // Terminate with both running stops both threads.
  EXPECT_EQ(adm->Terminate(), 0);
  EXPECT_FALSE(adm->Recording());
  EXPECT_FALSE(adm->Playing());
}

TEST(GstAudioDeviceModuleTest, VolumeThroughTheElementsProperty) {
  auto adm = makeModule(testDevices());
  ASSERT_EQ(adm->Init(), 0);
  ASSERT_EQ(adm->SetRecordingDevice(1), 0);  // audiotestsrc has a volume
  bool available = false;
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  ASSERT_TRUE(available);
  ASSERT_EQ(adm->SetMicrophoneVolume(51), 0);
  uint32_t volume = 0;
  ASSERT_EQ(adm->MicrophoneVolume(&volume), 0);
  EXPECT_EQ(volume, 51u);
  EXPECT_EQ(adm->SetMicrophoneVolume(300), -1);
  // fakesink has none.
  ASSERT_EQ(adm->SetPlayoutDevice(1), 0);
  ASSERT_EQ(adm->SpeakerVolumeIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_EQ(adm->SetSpeakerVolume(10), -1);
  ASSERT_EQ(adm->SpeakerMuteIsAvailable(&available), 0);
  EXPECT_FALSE(available);
}

TEST(GstAudioDeviceModuleTest, DestroyingARunningModuleStopsItsThreads) {
  RecordingTransport transport;
  {
    auto adm = makeModule(testDevices());
    ASSERT_EQ(adm->Init(), 0);
    adm->RegisterAudioCallback(&transport);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    ASSERT_EQ(adm->InitPlayout(), 0);
    ASSERT_EQ(adm->StartPlayout(), 0);
    ASSERT_TRUE(transport.waitCaptured(2));
  }
  // Had a thread of the module survived, it would still be calling.
  const size_t captured = transport.capturedCount();
  const size_t pulls = transport.pulls();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(transport.capturedCount(), captured);
  EXPECT_EQ(transport.pulls(), pulls);
}

TEST(GstAudioDeviceModuleTest, LeavesNoThreadsBehind) {
  // GStreamer keeps idle streaming threads in a pool for reuse: take the
  // count after one run as the baseline, and a second run must come back
  // to it.
  auto life = [] {
    RecordingTransport transport;
    auto adm = makeModule(testDevices());
    ASSERT_EQ(adm->Init(), 0);
    adm->RegisterAudioCallback(&transport);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    ASSERT_EQ(adm->InitPlayout(), 0);
    ASSERT_EQ(adm->StartPlayout(), 0);
    ASSERT_TRUE(transport.waitCaptured(3));
    ASSERT_TRUE(transport.waitPulls(3));
  };
  life();
  int baseline = countThreads();
  waitUntil(
      [&] {
        baseline = std::min(baseline, countThreads());
        return false;
      },
      std::chrono::milliseconds(300));
  life();
  EXPECT_TRUE(waitUntil([&] { return countThreads() <= baseline; }, std::chrono::seconds(20)))
      << "threads: " << countThreads() << ", before: " << baseline;
}

}  // namespace
