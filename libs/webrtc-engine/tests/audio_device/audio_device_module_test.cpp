// The rules every audio device module of the engine follows, checked on the
// test module (manual pacing, so every step is the test's own), plus the
// test module's signals and the module for kDummyAudio.

#include <dirent.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <thread>

#include "api/audio/audio_device.h"
#include "modules/audio_device/include/test_audio_device_module.h"
#include "recording_transport.h"

namespace {

using webrtc::AudioDeviceModule;
using webrtc::TestAudioDeviceModule;
using webrtc_engine::test::RecordingTransport;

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

TestAudioDeviceModule::Config threeDevices() {
  TestAudioDeviceModule::Config config;
  config.recordingDevices = {{"Default microphone", "default"},
                             {"USB headset", "usb-headset-mic"},
                             {"Mono mic without controls", "mono-mic", false, false, false}};
  config.playoutDevices = {{"Default speaker", "default"},
                           {"USB headset", "usb-headset-out"},
                           {"Mono speaker without controls", "mono-out", false, false, false}};
  return config;
}

rtc::scoped_refptr<TestAudioDeviceModule> makeInitialized(TestAudioDeviceModule::Config config = threeDevices()) {
  auto adm = TestAudioDeviceModule::Create(std::move(config));
  EXPECT_EQ(adm->Init(), 0);
  return adm;
}

struct Names {
  int32_t result;
  std::string name;
  std::string guid;
};

Names recordingName(AudioDeviceModule& adm, uint16_t index) {
  char name[webrtc::kAdmMaxDeviceNameSize + 1] = {};
  char guid[webrtc::kAdmMaxGuidSize + 1] = {};
  const int32_t result = adm.RecordingDeviceName(index, name, guid);
  return {result, name, guid};
}

Names playoutName(AudioDeviceModule& adm, uint16_t index) {
  char name[webrtc::kAdmMaxDeviceNameSize + 1] = {};
  char guid[webrtc::kAdmMaxGuidSize + 1] = {};
  const int32_t result = adm.PlayoutDeviceName(index, name, guid);
  return {result, name, guid};
}

TEST(AudioDeviceModuleTest, ListsTheConfiguredDevicesWithDefaultFirst) {
  auto adm = makeInitialized();
  EXPECT_EQ(adm->Init(), 0);  // the call core initialises twice
  ASSERT_EQ(adm->RecordingDevices(), 3);
  ASSERT_EQ(adm->PlayoutDevices(), 3);
  const TestAudioDeviceModule::Config config = threeDevices();
  for (uint16_t i = 0; i < 3; ++i) {
    const Names mic = recordingName(*adm, i);
    EXPECT_EQ(mic.result, 0);
    EXPECT_EQ(mic.name, config.recordingDevices[i].name);
    EXPECT_EQ(mic.guid, config.recordingDevices[i].guid);
    const Names speaker = playoutName(*adm, i);
    EXPECT_EQ(speaker.result, 0);
    EXPECT_EQ(speaker.name, config.playoutDevices[i].name);
    EXPECT_EQ(speaker.guid, config.playoutDevices[i].guid);
  }
  EXPECT_EQ(recordingName(*adm, 3).result, -1);
  EXPECT_EQ(playoutName(*adm, 3).result, -1);
}

TEST(AudioDeviceModuleTest, LongNamesAreCutToTheBufferAndTerminated) {
  TestAudioDeviceModule::Config config;
  config.recordingDevices = {{std::string(300, 'n'), std::string(300, 'g')}};
  auto adm = makeInitialized(config);
  // One byte past the module's limit, to see it never writes there.
  char name[webrtc::kAdmMaxDeviceNameSize + 1];
  char guid[webrtc::kAdmMaxGuidSize + 1];
  std::memset(name, 'x', sizeof(name));
  std::memset(guid, 'x', sizeof(guid));
  ASSERT_EQ(adm->RecordingDeviceName(0, name, guid), 0);
  EXPECT_EQ(std::strlen(name), webrtc::kAdmMaxDeviceNameSize - 1u);
  EXPECT_EQ(std::strlen(guid), webrtc::kAdmMaxGuidSize - 1u);
  EXPECT_EQ(name[webrtc::kAdmMaxDeviceNameSize], 'x');
  EXPECT_EQ(guid[webrtc::kAdmMaxGuidSize], 'x');
}

TEST(AudioDeviceModuleTest, NoDevicesMeansZeroCountsAndCleanFailures) {
  TestAudioDeviceModule::Config config;
  config.recordingDevices.clear();
  config.playoutDevices.clear();
  auto adm = makeInitialized(config);
  EXPECT_EQ(adm->RecordingDevices(), 0);
  EXPECT_EQ(adm->PlayoutDevices(), 0);
  EXPECT_EQ(adm->SetRecordingDevice(0), -1);
  EXPECT_EQ(adm->InitMicrophone(), -1);
  EXPECT_EQ(adm->InitRecording(), -1);
  EXPECT_EQ(adm->StartRecording(), -1);
  EXPECT_EQ(adm->InitPlayout(), -1);
  EXPECT_EQ(adm->StartPlayout(), -1);
  bool available = true;
  EXPECT_EQ(adm->RecordingIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_FALSE(adm->Recording());
}

// Calls that need Init, each expected to refuse before it.
struct CallCase {
  const char* name;
  std::function<int64_t(AudioDeviceModule&)> call;
};

TEST(AudioDeviceModuleTest, EverythingButInitIsRefusedBeforeInit) {
  const CallCase cases[] = {
      {"RecordingDevices", [](AudioDeviceModule& a) { return a.RecordingDevices(); }},
      {"PlayoutDevices", [](AudioDeviceModule& a) { return a.PlayoutDevices(); }},
      {"RecordingDeviceName", [](AudioDeviceModule& a) { return recordingName(a, 0).result; }},
      {"SetRecordingDevice", [](AudioDeviceModule& a) { return a.SetRecordingDevice(0); }},
      {"SetPlayoutDevice", [](AudioDeviceModule& a) { return a.SetPlayoutDevice(0); }},
      {"InitMicrophone", [](AudioDeviceModule& a) { return a.InitMicrophone(); }},
      {"InitSpeaker", [](AudioDeviceModule& a) { return a.InitSpeaker(); }},
      {"InitRecording", [](AudioDeviceModule& a) { return a.InitRecording(); }},
      {"StartRecording", [](AudioDeviceModule& a) { return a.StartRecording(); }},
      {"InitPlayout", [](AudioDeviceModule& a) { return a.InitPlayout(); }},
      {"StartPlayout", [](AudioDeviceModule& a) { return a.StartPlayout(); }},
      {"SetStereoRecording", [](AudioDeviceModule& a) { return a.SetStereoRecording(false); }},
      {"SetMicrophoneVolume", [](AudioDeviceModule& a) { return a.SetMicrophoneVolume(10); }},
      {"PlayoutDelay",
       [](AudioDeviceModule& a) {
         uint16_t delay = 0;
         return a.PlayoutDelay(&delay);
       }},
  };
  auto adm = TestAudioDeviceModule::Create(threeDevices());
  for (const CallCase& c : cases) EXPECT_EQ(c.call(*adm), -1) << c.name;
  EXPECT_FALSE(adm->Initialized());
}

TEST(AudioDeviceModuleTest, StartNeedsInit) {
  auto adm = makeInitialized();
  EXPECT_EQ(adm->StartRecording(), -1);
  EXPECT_EQ(adm->StartPlayout(), -1);
  EXPECT_FALSE(adm->Recording());
  EXPECT_FALSE(adm->Playing());
  ASSERT_EQ(adm->InitRecording(), 0);
  EXPECT_TRUE(adm->MicrophoneIsInitialized());  // InitRecording opens the device
  EXPECT_EQ(adm->StartRecording(), 0);
  EXPECT_TRUE(adm->Recording());
  EXPECT_EQ(adm->InitRecording(), -1);  // not while running
}

TEST(AudioDeviceModuleTest, DeviceSwitchIsRefusedWhileInitializedAndKeepsTheOldDevice) {
  auto adm = makeInitialized();
  ASSERT_EQ(adm->SetRecordingDevice(1), 0);
  ASSERT_EQ(adm->InitRecording(), 0);
  // Device 2 has no volume control, device 1 has: the switch must not land.
  EXPECT_EQ(adm->SetRecordingDevice(2), -1);
  ASSERT_EQ(adm->StartRecording(), 0);
  EXPECT_EQ(adm->SetRecordingDevice(2), -1);
  bool available = false;
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  EXPECT_TRUE(available);
  // After a stop the switch goes through.
  ASSERT_EQ(adm->StopRecording(), 0);
  ASSERT_EQ(adm->SetRecordingDevice(2), 0);
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  EXPECT_FALSE(available);
}

TEST(AudioDeviceModuleTest, OutOfRangeIndexIsRefusedAndKeepsTheOldDevice) {
  auto adm = makeInitialized();
  ASSERT_EQ(adm->SetPlayoutDevice(2), 0);
  EXPECT_EQ(adm->SetPlayoutDevice(3), -1);
  EXPECT_EQ(adm->SetPlayoutDevice(AudioDeviceModule::kDefaultCommunicationDevice), -1);
  ASSERT_EQ(adm->InitSpeaker(), 0);
  bool available = true;
  ASSERT_EQ(adm->SpeakerVolumeIsAvailable(&available), 0);
  EXPECT_FALSE(available);  // still device 2
  ASSERT_EQ(adm->StereoPlayoutIsAvailable(&available), 0);
  EXPECT_FALSE(available);
}

TEST(AudioDeviceModuleTest, StopIsIdempotentAndUninitializes) {
  auto adm = makeInitialized();
  EXPECT_EQ(adm->StopRecording(), 0);
  EXPECT_EQ(adm->StopPlayout(), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  EXPECT_EQ(adm->StopPlayout(), 0);
  EXPECT_FALSE(adm->Playing());
  EXPECT_FALSE(adm->PlayoutIsInitialized());
  EXPECT_EQ(adm->StopPlayout(), 0);
  EXPECT_EQ(adm->StartPlayout(), -1);  // needs InitPlayout again
}

TEST(AudioDeviceModuleTest, TerminateStopsEverything) {
  RecordingTransport transport;
  auto adm = makeInitialized();
  adm->RegisterAudioCallback(&transport);
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  adm->Tick();
  ASSERT_EQ(adm->Terminate(), 0);
  EXPECT_FALSE(adm->Initialized());
  EXPECT_FALSE(adm->Recording());
  EXPECT_FALSE(adm->Playing());
  EXPECT_FALSE(adm->MicrophoneIsInitialized());
  adm->Tick(3);
  EXPECT_EQ(transport.capturedCount(), 1u);
  EXPECT_EQ(transport.pulls(), 1u);
  EXPECT_EQ(adm->Terminate(), 0);
  // And it comes back.
  ASSERT_EQ(adm->Init(), 0);
  EXPECT_EQ(adm->RecordingDevices(), 3);
}

TEST(AudioDeviceModuleTest, StereoIsChosenBeforeInitAndOnlyWhereAvailable) {
  auto adm = makeInitialized();
  bool available = false;
  ASSERT_EQ(adm->StereoRecordingIsAvailable(&available), 0);
  EXPECT_TRUE(available);
  ASSERT_EQ(adm->SetStereoRecording(true), 0);
  bool stereo = false;
  ASSERT_EQ(adm->StereoRecording(&stereo), 0);
  EXPECT_TRUE(stereo);
  ASSERT_EQ(adm->InitRecording(), 0);
  EXPECT_EQ(adm->SetStereoRecording(false), -1);
  ASSERT_EQ(adm->StopRecording(), 0);
  // The mono microphone refuses stereo, accepts mono.
  ASSERT_EQ(adm->SetRecordingDevice(2), 0);
  ASSERT_EQ(adm->StereoRecordingIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_EQ(adm->SetStereoRecording(true), -1);
  EXPECT_EQ(adm->SetStereoRecording(false), 0);
}

// The call core's selection sequence (stop, select, open, stereo, restart)
// on a running module must work for every device.
TEST(AudioDeviceModuleTest, TheCallCoresSelectionSequenceWorksForEveryDevice) {
  RecordingTransport transport;
  auto adm = makeInitialized();
  adm->RegisterAudioCallback(&transport);
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  for (uint16_t index : {1, 2, 0}) {
    if (adm->Recording()) {
      ASSERT_EQ(adm->StopRecording(), 0);
    }
    ASSERT_EQ(adm->SetRecordingDevice(index), 0) << index;
    ASSERT_EQ(adm->InitMicrophone(), 0) << index;
    bool stereo = false;
    ASSERT_EQ(adm->StereoRecordingIsAvailable(&stereo), 0) << index;
    ASSERT_EQ(adm->SetStereoRecording(stereo), 0) << index;
    ASSERT_EQ(adm->InitRecording(), 0) << index;
    ASSERT_EQ(adm->StartRecording(), 0) << index;
    adm->Tick();
    const auto chunks = transport.captured();
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().channels, stereo ? 2u : 1u) << index;
  }
}

struct FormatCase {
  int rate;
  bool stereo;
};

TEST(AudioDeviceModuleTest, CaptureDelivers10MsChunksOfAContinuousSignal) {
  for (const FormatCase c :
       {FormatCase{48000, false}, FormatCase{48000, true}, FormatCase{16000, true}, FormatCase{44100, false}}) {
    SCOPED_TRACE(testing::Message() << c.rate << (c.stereo ? " stereo" : " mono"));
    TestAudioDeviceModule::Config config = threeDevices();
    config.sampleRateHz = c.rate;
    RecordingTransport transport;
    auto adm = makeInitialized(config);
    adm->RegisterAudioCallback(&transport);
    adm->SetCaptureSignal(TestAudioDeviceModule::SineTone(440, 10000));
    ASSERT_EQ(adm->SetStereoRecording(c.stereo), 0);
    ASSERT_EQ(adm->InitRecording(), 0);
    ASSERT_EQ(adm->StartRecording(), 0);
    adm->Tick(3);
    const auto chunks = transport.captured();
    ASSERT_EQ(chunks.size(), 3u);
    const size_t channels = c.stereo ? 2 : 1;
    size_t frame = 0;
    for (const auto& chunk : chunks) {
      EXPECT_EQ(chunk.frames, static_cast<size_t>(c.rate / 100));
      EXPECT_EQ(chunk.channels, channels);
      EXPECT_EQ(chunk.bytesPerFrame, 2 * channels);
      EXPECT_EQ(chunk.rate, static_cast<uint32_t>(c.rate));
      for (size_t i = 0; i < chunk.frames; ++i, ++frame) {
        const double expected = 10000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(frame) / c.rate);
        for (size_t ch = 0; ch < channels; ++ch) {
          ASSERT_NEAR(chunk.samples[i * channels + ch], expected, 1.0) << "frame " << frame;
        }
      }
    }
    EXPECT_EQ(adm->CapturedChunks(), 3u);
  }
}

TEST(AudioDeviceModuleTest, PlayoutPullsAndRecordsWhatWasPlayed) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    RecordingTransport transport;
    auto adm = makeInitialized();
    adm->RegisterAudioCallback(&transport);
    ASSERT_EQ(adm->SetStereoPlayout(stereo), 0);
    ASSERT_EQ(adm->InitPlayout(), 0);
    ASSERT_EQ(adm->StartPlayout(), 0);
    adm->Tick(5);
    EXPECT_EQ(transport.pulls(), 5u);
    EXPECT_EQ(adm->PlayedChunks(), 5u);
    const size_t channels = stereo ? 2 : 1;
    ASSERT_EQ(adm->PlayedChannels(), channels);
    const std::vector<int16_t> played = adm->PlayedSamples();
    ASSERT_EQ(played.size(), 5 * 480 * channels);
    for (size_t i = 0; i < played.size(); ++i) {
      ASSERT_EQ(played[i], RecordingTransport::rampValue(i / channels)) << i;
    }
    adm->ClearPlayedSamples();
    EXPECT_TRUE(adm->PlayedSamples().empty());
  }
}

TEST(AudioDeviceModuleTest, WithoutATransportPlayoutIsSilentAndCaptureIsDropped) {
  auto adm = makeInitialized();
  adm->SetCaptureSignal(TestAudioDeviceModule::SineTone(1000, 8000));
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  adm->Tick(2);
  EXPECT_EQ(adm->CapturedChunks(), 2u);
  const std::vector<int16_t> played = adm->PlayedSamples();
  ASSERT_EQ(played.size(), 960u);
  for (int16_t sample : played) ASSERT_EQ(sample, 0);
  // A transport registered later gets the next chunks.
  RecordingTransport transport;
  adm->RegisterAudioCallback(&transport);
  adm->Tick();
  EXPECT_EQ(transport.capturedCount(), 1u);
  adm->RegisterAudioCallback(nullptr);
  adm->Tick();
  EXPECT_EQ(transport.capturedCount(), 1u);
}

TEST(AudioDeviceModuleTest, VolumeAndMuteWhereTheDeviceHasThem) {
  RecordingTransport transport;
  auto adm = makeInitialized();
  adm->RegisterAudioCallback(&transport);
  uint32_t value = 0;
  EXPECT_EQ(adm->SetMicrophoneVolume(10), -1);  // device not open yet
  EXPECT_EQ(adm->MicrophoneVolume(&value), -1);
  bool available = false;
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  ASSERT_TRUE(available);
  ASSERT_EQ(adm->MaxMicrophoneVolume(&value), 0);
  EXPECT_EQ(value, 255u);
  ASSERT_EQ(adm->MinMicrophoneVolume(&value), 0);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(adm->SetMicrophoneVolume(256), -1);
  ASSERT_EQ(adm->SetMicrophoneVolume(100), 0);
  ASSERT_EQ(adm->MicrophoneVolume(&value), 0);
  EXPECT_EQ(value, 100u);

  // Volume 0 and mute each silence the microphone.
  adm->SetCaptureSignal(TestAudioDeviceModule::SineTone(1000, 8000));
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_EQ(adm->SetMicrophoneVolume(0), 0);
  adm->Tick();
  ASSERT_EQ(adm->SetMicrophoneVolume(255), 0);
  ASSERT_EQ(adm->SetMicrophoneMute(true), 0);
  bool muted = false;
  ASSERT_EQ(adm->MicrophoneMute(&muted), 0);
  EXPECT_TRUE(muted);
  adm->Tick();
  ASSERT_EQ(adm->SetMicrophoneMute(false), 0);
  adm->Tick();
  const auto chunks = transport.captured();
  ASSERT_EQ(chunks.size(), 3u);
  auto peak = [](const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
  };
  EXPECT_EQ(peak(chunks[0].samples), 0);
  EXPECT_EQ(peak(chunks[1].samples), 0);
  EXPECT_GT(peak(chunks[2].samples), 7000);

  // A device without controls says so and refuses.
  ASSERT_EQ(adm->StopRecording(), 0);
  ASSERT_EQ(adm->SetRecordingDevice(2), 0);
  ASSERT_EQ(adm->InitMicrophone(), 0);
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_EQ(adm->SetMicrophoneVolume(10), -1);
  EXPECT_EQ(adm->MaxMicrophoneVolume(&value), -1);
  ASSERT_EQ(adm->MicrophoneMuteIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_EQ(adm->SetMicrophoneMute(true), -1);
}

TEST(AudioDeviceModuleTest, BuiltInProcessingIsNeverOffered) {
  auto adm = makeInitialized();
  EXPECT_FALSE(adm->BuiltInAECIsAvailable());
  EXPECT_FALSE(adm->BuiltInAGCIsAvailable());
  EXPECT_FALSE(adm->BuiltInNSIsAvailable());
  EXPECT_EQ(adm->EnableBuiltInAEC(true), -1);
  EXPECT_EQ(adm->EnableBuiltInAGC(true), -1);
  EXPECT_EQ(adm->EnableBuiltInNS(true), -1);
  uint16_t delay = 1;
  ASSERT_EQ(adm->PlayoutDelay(&delay), 0);
  EXPECT_EQ(delay, 0);
}

TEST(AudioDeviceModuleTest, RealTimePacingRunsOnItsOwnThreadUntilStopped) {
  TestAudioDeviceModule::Config config = threeDevices();
  config.pacing = TestAudioDeviceModule::Pacing::kRealTime;
  RecordingTransport transport;
  auto adm = makeInitialized(config);
  adm->RegisterAudioCallback(&transport);
  const int threadsBefore = countThreads();
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_EQ(adm->InitPlayout(), 0);
  ASSERT_EQ(adm->StartPlayout(), 0);
  ASSERT_EQ(countThreads(), threadsBefore + 1);  // one pacing thread for both
  ASSERT_TRUE(transport.waitCaptured(5));
  ASSERT_TRUE(transport.waitPulls(5));
  ASSERT_EQ(adm->StopRecording(), 0);
  const size_t captured = transport.capturedCount();
  ASSERT_TRUE(transport.waitPulls(transport.pulls() + 3));  // playout goes on alone
  EXPECT_EQ(transport.capturedCount(), captured);
  ASSERT_EQ(adm->StopPlayout(), 0);
  EXPECT_EQ(countThreads(), threadsBefore);  // the pacing thread is joined
  const size_t pulls = transport.pulls();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(transport.pulls(), pulls);
  // Started again and dropped while running: the destructor joins.
  ASSERT_EQ(adm->InitRecording(), 0);
  ASSERT_EQ(adm->StartRecording(), 0);
  ASSERT_TRUE(transport.waitCaptured(captured + 2));
  adm = nullptr;
}

TEST(AudioDeviceModuleTest, CreateRefusesRatesThatDoNotSplitInto10MsChunks) {
  for (int rate : {0, 7999, 44101, 400000}) {
    TestAudioDeviceModule::Config config;
    config.sampleRateHz = rate;
    EXPECT_EQ(TestAudioDeviceModule::Create(config), nullptr) << rate;
  }
}

// The signals.

std::vector<int16_t> generate(const TestAudioDeviceModule::Generator& generator, size_t frames, size_t channels,
                              uint64_t first = 0) {
  std::vector<int16_t> out(frames * channels, -1);
  generator(out.data(), frames, channels, 48000, first);
  return out;
}

TEST(TestAudioSignalTest, SamplesPlayOnceOrLoopAndAdaptTheirChannels) {
  const auto once = TestAudioDeviceModule::FromSamples({1, 2, 3}, 1, false);
  EXPECT_EQ(generate(once, 5, 1), (std::vector<int16_t>{1, 2, 3, 0, 0}));
  EXPECT_EQ(generate(once, 2, 2, 2), (std::vector<int16_t>{3, 3, 0, 0}));
  const auto looped = TestAudioDeviceModule::FromSamples({1, 2, 3}, 1, true);
  EXPECT_EQ(generate(looped, 5, 1, 1), (std::vector<int16_t>{2, 3, 1, 2, 3}));
  const auto stereo = TestAudioDeviceModule::FromSamples({10, 20, 30, 50}, 2, false);
  EXPECT_EQ(generate(stereo, 2, 1), (std::vector<int16_t>{15, 40}));
  EXPECT_EQ(generate(stereo, 2, 2), (std::vector<int16_t>{10, 20, 30, 50}));
  EXPECT_EQ(generate(TestAudioDeviceModule::FromSamples({}, 1, true), 2, 1), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(generate(TestAudioDeviceModule::Silence(), 2, 2), (std::vector<int16_t>{0, 0, 0, 0}));
}

std::string writeTemp(const std::string& name, const std::string& bytes) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

TEST(TestAudioSignalTest, FilesThatCannotBePlayedGiveAReason) {
  std::string error;
  EXPECT_FALSE(TestAudioDeviceModule::FromWavFile("/nonexistent/file.wav", 48000, false, &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(
      TestAudioDeviceModule::FromWavFile(writeTemp("garbage.wav", "not a wav file at all"), 48000, false, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(TestAudioDeviceModule::FromRawFile(writeTemp("odd.raw", "abc"), 1, false, &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  EXPECT_FALSE(TestAudioDeviceModule::FromRawFile(writeTemp("six.raw", "abcdef"), 3, false, &error));
  EXPECT_FALSE(error.empty());
  const auto raw =
      TestAudioDeviceModule::FromRawFile(writeTemp("two.raw", std::string("\x01\x00\xff\xff", 4)), 1, false, &error);
  ASSERT_TRUE(raw);
  EXPECT_EQ(generate(raw, 3, 1), (std::vector<int16_t>{1, -1, 0}));
}

// The module for kDummyAudio and the factory.

TEST(DummyAudioDeviceModuleTest, InitsButHasNoDevicesAndRefusesAudio) {
  auto adm = AudioDeviceModule::Create(AudioDeviceModule::kDummyAudio, nullptr);
  ASSERT_NE(adm, nullptr);
  EXPECT_EQ(adm->RecordingDevices(), -1);
  ASSERT_EQ(adm->Init(), 0);
  EXPECT_TRUE(adm->Initialized());
  AudioDeviceModule::AudioLayer layer = AudioDeviceModule::kPlatformDefaultAudio;
  ASSERT_EQ(adm->ActiveAudioLayer(&layer), 0);
  EXPECT_EQ(layer, AudioDeviceModule::kDummyAudio);
  EXPECT_EQ(adm->RecordingDevices(), 0);
  EXPECT_EQ(adm->PlayoutDevices(), 0);
  EXPECT_EQ(recordingName(*adm, 0).result, -1);
  EXPECT_EQ(adm->SetRecordingDevice(0), -1);
  EXPECT_EQ(adm->InitRecording(), -1);
  EXPECT_EQ(adm->StartRecording(), -1);
  EXPECT_EQ(adm->InitPlayout(), -1);
  EXPECT_EQ(adm->StartPlayout(), -1);
  EXPECT_EQ(adm->StopRecording(), 0);
  bool available = true;
  ASSERT_EQ(adm->MicrophoneVolumeIsAvailable(&available), 0);
  EXPECT_FALSE(available);
  EXPECT_EQ(adm->Terminate(), 0);
}

TEST(AudioDeviceModuleFactoryTest, MakesAModulePerLinuxLayerAndNoneForOthers) {
  for (auto layer : {AudioDeviceModule::kPlatformDefaultAudio, AudioDeviceModule::kLinuxAlsaAudio,
                     AudioDeviceModule::kLinuxPulseAudio}) {
    auto adm = AudioDeviceModule::Create(layer, nullptr);
    ASSERT_NE(adm, nullptr) << layer;
    AudioDeviceModule::AudioLayer active = AudioDeviceModule::kDummyAudio;
    ASSERT_EQ(adm->ActiveAudioLayer(&active), 0);
    EXPECT_EQ(active, layer);
  }
  EXPECT_EQ(AudioDeviceModule::Create(AudioDeviceModule::kWindowsCoreAudio, nullptr), nullptr);
  EXPECT_EQ(AudioDeviceModule::Create(AudioDeviceModule::kAndroidAAudioAudio, nullptr), nullptr);
}

}  // namespace
