// Remote sources fed from another thread while sinks come and go, the
// volume of remote audio, and the send path's PCM tap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pc/audio_track.h"
#include "pc/local_audio_source.h"
#include "pc/video_track.h"
#include "track_test_support.h"
#include "tracks/pcm_tap.h"
#include "tracks/remote_audio_source.h"
#include "tracks/remote_video_source.h"

namespace {

using tracks_test::AudioRecorder;
using tracks_test::FrameRecorder;
using tracks_test::makeFrame;
using webrtc_engine::PcmTap;
using webrtc_engine::RemoteAudioSource;
using webrtc_engine::RemoteVideoSource;

// Waits (polling, up to 10 s) until `counter` has moved `steps` past `from`.
bool waitForProgress(const std::atomic<uint64_t>& counter, uint64_t from, uint64_t steps) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (counter.load() < from + steps) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs `push` over and over on its own thread until destroyed; `pushed`
// counts the rounds.
class Feeder {
public:
  explicit Feeder(std::function<void()> push)
      : m_thread([this, push = std::move(push)] {
          while (!m_stop.load()) {
            push();
            ++pushed;
          }
        }) {}
  ~Feeder() {
    m_stop = true;
    m_thread.join();
  }

  std::atomic<uint64_t> pushed{0};

private:
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(RemoteVideoSourceTest, DecoderThreadDeliversWhileSinksComeAndGo) {
  auto source = RemoteVideoSource::Create();
  EXPECT_TRUE(source->remote());
  EXPECT_EQ(source->state(), webrtc::MediaSourceInterface::kLive);
  auto track = webrtc::VideoTrack::Create("video-pat-0", source, nullptr);
  const webrtc::VideoFrame frame = makeFrame(32, 24, 1000);
  FrameRecorder steady;
  track->AddOrUpdateSink(&steady, rtc::VideoSinkWants{});

  Feeder decoder([&] { source->OnFrame(frame); });
  for (int round = 0; round < 50; ++round) {
    auto transient = std::make_unique<FrameRecorder>();
    track->AddOrUpdateSink(transient.get(), rtc::VideoSinkWants{});
    track->set_enabled(round % 2 == 0);
    ASSERT_TRUE(waitForProgress(decoder.pushed, decoder.pushed.load(), 2));
    track->RemoveSink(transient.get());
    // Once removed the sink is never called again: free it at once (ASan
    // would see a late call).
    const size_t seen = transient->count();
    const uint64_t at = decoder.pushed.load();
    ASSERT_TRUE(waitForProgress(decoder.pushed, at, 2));
    EXPECT_EQ(transient->count(), seen);
    transient.reset();
  }
  EXPECT_GT(steady.count(), 0u);
  track->RemoveSink(&steady);
}

TEST(RemoteVideoSourceTest, RefreshRequestsReachTheReceivePath) {
  auto source = RemoteVideoSource::Create();
  int requests = 0;
  source->RequestRefreshFrame();  // no handler yet: nothing happens
  source->setRefreshHandler([&] { ++requests; });
  auto track = webrtc::VideoTrack::Create("video-pat-1", source, nullptr);
  track->RequestRefreshFrame();
  EXPECT_EQ(requests, 1);
  source->setRefreshHandler(nullptr);
  track->RequestRefreshFrame();
  EXPECT_EQ(requests, 1);
}

TEST(RemoteAudioSourceTest, ReceiveThreadDeliversWhileSinksAndTapsComeAndGo) {
  auto source = RemoteAudioSource::Create();
  EXPECT_TRUE(source->remote());
  auto track = webrtc::AudioTrack::Create("audio-mix", source);
  std::vector<int16_t> pcm(480 * 2);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i);
  AudioRecorder steady;
  track->AddSink(&steady);

  Feeder receiver([&] { source->pushPcm(pcm.data(), 48000, 2, 480, 77); });
  for (int round = 0; round < 50; ++round) {
    // The tap writes into memory that dies right after the tap.
    auto seen = std::make_unique<std::atomic<uint64_t>>(0);
    auto tap = std::make_unique<PcmTap>(track, 1, [counter = seen.get()](const PcmTap::Chunk& chunk) {
      if (chunk.channels == 1 && chunk.frames == 480) ++*counter;
    });
    auto transient = std::make_unique<AudioRecorder>();
    source->AddSink(transient.get());
    track->set_enabled(round % 3 != 0);
    if (round % 2 == 0) source->SetVolume(0.5 + round % 4);
    ASSERT_TRUE(waitForProgress(receiver.pushed, receiver.pushed.load(), 2));
    source->RemoveSink(transient.get());
    transient.reset();
    tap.reset();
    seen.reset();
  }
  track->set_enabled(true);
  ASSERT_TRUE(waitForProgress(receiver.pushed, receiver.pushed.load(), 2));
  EXPECT_GT(steady.count(), 0u);
  EXPECT_EQ(steady.chunks().back().captureTimeMs, 77);
  track->RemoveSink(&steady);
}

struct VolumeCase {
  std::string name;
  double volume;
  std::vector<int16_t> in;
  std::vector<int16_t> out;
};

TEST(RemoteAudioSourceTest, VolumeScalesSamples) {
  constexpr int16_t kMax = std::numeric_limits<int16_t>::max();
  constexpr int16_t kMin = std::numeric_limits<int16_t>::min();
  const std::vector<VolumeCase> cases = {
      {"unity leaves samples alone", 1.0, {0, 1, -1, kMax, kMin}, {0, 1, -1, kMax, kMin}},
      {"zero silences", 0.0, {1000, -1000, kMax, kMin}, {0, 0, 0, 0}},
      {"half rounds to nearest, halves away from zero", 0.5, {3, -3, 1000, -1001, 1}, {2, -2, 500, -501, 1}},
      {"double saturates", 2.0, {100, -100, 20000, -20000}, {200, -200, kMax, kMin}},
      {"ten is the top", 10.0, {1000, -1000, 4000, -4000}, {10000, -10000, kMax, kMin}},
      {"above ten is ten", 25.0, {1000, 4000}, {10000, kMax}},
      {"below zero is zero", -3.0, {1000, -1000}, {0, 0}},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = RemoteAudioSource::Create();
    AudioRecorder sink;
    source->AddSink(&sink);
    source->SetVolume(c.volume);
    ASSERT_TRUE(source->pushPcm(c.in.data(), 8000, 1, c.in.size(), std::nullopt));
    ASSERT_EQ(sink.count(), 1u);
    EXPECT_EQ(sink.chunks()[0].samples, c.out);
    source->RemoveSink(&sink);
  }
}

class VolumeObserver : public webrtc::AudioSourceInterface::AudioObserver {
public:
  void OnSetVolume(double volume) override { volumes.push_back(volume); }
  std::vector<double> volumes;
};

TEST(RemoteAudioSourceTest, VolumeObserversHearClampedValues) {
  auto source = RemoteAudioSource::Create();
  VolumeObserver observer;
  source->RegisterAudioObserver(&observer);
  source->SetVolume(2.0);
  source->SetVolume(12.0);
  source->SetVolume(std::nan(""));  // ignored
  EXPECT_EQ(source->volume(), 10.0);
  source->UnregisterAudioObserver(&observer);
  source->SetVolume(1.0);
  EXPECT_EQ(observer.volumes, (std::vector<double>{2.0, 10.0}));
}

TEST(RemoteAudioSourceTest, MalformedChunksAreRefusedAndNothingIsLost) {
  auto source = RemoteAudioSource::Create();
  AudioRecorder sink;
  source->AddSink(&sink);
  const std::vector<int16_t> pcm(480, 5);
  EXPECT_FALSE(source->pushPcm(nullptr, 48000, 1, 480, std::nullopt));
  EXPECT_FALSE(source->pushPcm(pcm.data(), 1000, 1, 480, std::nullopt));
  EXPECT_FALSE(source->pushPcm(pcm.data(), 48000, 0, 480, std::nullopt));
  EXPECT_FALSE(source->pushPcm(pcm.data(), 8000, 1, 8001, std::nullopt));
  EXPECT_EQ(sink.count(), 0u);
  EXPECT_TRUE(source->pushPcm(pcm.data(), 48000, 1, 480, 5));
  ASSERT_EQ(sink.count(), 1u);
  EXPECT_EQ(sink.chunks()[0].samples, pcm);
  source->RemoveSink(&sink);
}

struct TapCase {
  std::string name;
  size_t tapChannels;
  size_t inChannels;
  std::vector<int16_t> in;  // two frames
  std::vector<int16_t> out;
};

TEST(PcmTapTest, ConvertsChannelsForTheSendPath) {
  const std::vector<TapCase> cases = {
      {"as captured", 0, 2, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"stereo to mono averages", 1, 2, {100, 300, -100, -301}, {200, -200}},
      {"mono to stereo duplicates", 2, 1, {7, -7}, {7, 7, -7, -7}},
      {"surround to stereo keeps the front pair", 2, 6, {1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16}, {1, 2, 11, 12}},
      {"matching count passes", 2, 2, {5, 6, 7, 8}, {5, 6, 7, 8}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = webrtc::LocalAudioSource::Create(nullptr);
    auto track = webrtc::AudioTrack::Create("audio-self", source);
    std::vector<std::vector<int16_t>> got;
    std::vector<std::optional<int64_t>> times;
    PcmTap tap(track, c.tapChannels, [&](const PcmTap::Chunk& chunk) {
      got.emplace_back(chunk.samples, chunk.samples + chunk.channels * chunk.frames);
      times.push_back(chunk.captureTimeMs);
    });
    EXPECT_EQ(tap.NumPreferredChannels(), c.tapChannels == 0 ? -1 : static_cast<int>(c.tapChannels));
    ASSERT_TRUE(source->OnCapturedAudio(c.in.data(), 16000, c.inChannels, 2, 99));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.out);
    EXPECT_EQ(times[0], 99);
  }
}

TEST(PcmTapTest, SilentWhileTheTrackIsOffAndRejectsOtherSampleWidths) {
  auto source = webrtc::LocalAudioSource::Create(nullptr);
  auto track = webrtc::AudioTrack::Create("audio-self", source);
  int calls = 0;
  const std::vector<int16_t> pcm(160, 1);
  {
    PcmTap tap(track, 1, [&](const PcmTap::Chunk&) { ++calls; });
    track->set_enabled(false);
    source->OnCapturedAudio(pcm.data(), 16000, 1, 160);
    EXPECT_EQ(calls, 0);
    track->set_enabled(true);
    source->OnCapturedAudio(pcm.data(), 16000, 1, 160);
    EXPECT_EQ(calls, 1);
    // Something else than 16-bit PCM handed straight to the tap.
    const std::vector<float> floats(160, 0.5f);
    tap.OnData(floats.data(), 32, 16000, 1, 160);
    tap.OnData(nullptr, 16, 16000, 1, 160);
    EXPECT_EQ(tap.rejected(), 2u);
    EXPECT_EQ(tap.delivered(), 1u);
  }
  // Gone with the tap.
  EXPECT_FALSE(source->has_sinks());
  source->OnCapturedAudio(pcm.data(), 16000, 1, 160);
  EXPECT_EQ(calls, 1);
}

}  // namespace
