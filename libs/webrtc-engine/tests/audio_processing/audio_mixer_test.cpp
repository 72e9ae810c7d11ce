// Our mixer: the loudest sources win, the limiter keeps the sum off full
// scale, sources that fail or give the wrong format are left out, and the
// output follows the preferred rates and the asked channel count.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "api/audio/audio_frame.h"
#include "modules/audio_mixer/audio_mixer_impl.h"
#include "modules/audio_mixer/default_output_rate_calculator.h"
#include "tracks/remote_audio_source.h"

namespace {

using webrtc::AudioFrame;
using webrtc::AudioMixer;
using webrtc::AudioMixerImpl;

// Gives a constant value (or an answer it was told to give).
class ConstantSource : public AudioMixer::Source {
public:
  ConstantSource(int16_t value, int preferredRate = 48000, size_t channels = 1)
      : m_value(value), m_preferredRate(preferredRate), m_channels(channels) {}

  AudioFrameInfo GetAudioFrameWithInfo(int rate, AudioFrame* frame) override {
    ++calls;
    std::vector<int16_t> samples(static_cast<size_t>(rate / 100) * m_channels, m_value);
    const size_t perChannel = static_cast<size_t>(rate / 100) + (wrongSize ? 1 : 0);
    frame->UpdateFrame(0, samples.data(), std::min(perChannel, samples.size() / m_channels), rate,
                       AudioFrame::kNormalSpeech, AudioFrame::kVadActive, m_channels);
    if (wrongSize) frame->samples_per_channel_ = perChannel;
    return answer;
  }
  int Ssrc() const override { return m_value; }
  int PreferredSampleRate() const override { return m_preferredRate; }

  AudioFrameInfo answer = AudioFrameInfo::kNormal;
  bool wrongSize = false;
  int calls = 0;

private:
  int16_t m_value;
  int m_preferredRate;
  size_t m_channels;
};

TEST(AudioMixer, MixesTheLoudestSources) {
  auto mixer = AudioMixerImpl::Create(std::make_unique<webrtc::DefaultOutputRateCalculator>(), true, 3);
  std::vector<std::unique_ptr<ConstantSource>> sources;
  for (int16_t value : {100, 500, 200, 400, 300}) {
    sources.push_back(std::make_unique<ConstantSource>(value));
    EXPECT_TRUE(mixer->AddSource(sources.back().get()));
  }
  EXPECT_FALSE(mixer->AddSource(sources.front().get()));
  EXPECT_FALSE(mixer->AddSource(nullptr));
  AudioFrame frame;
  mixer->Mix(1, &frame);
  EXPECT_EQ(frame.sample_rate_hz_, 48000);
  EXPECT_EQ(frame.samples_per_channel_, 480u);
  EXPECT_EQ(frame.num_channels_, 1u);
  EXPECT_FALSE(frame.muted());
  EXPECT_EQ(frame.data()[0], 500 + 400 + 300);
  EXPECT_EQ(frame.data()[479], 500 + 400 + 300);

  // Failing, muted and malformed sources are left out.
  sources[1]->answer = AudioMixer::Source::AudioFrameInfo::kError;
  sources[3]->answer = AudioMixer::Source::AudioFrameInfo::kMuted;
  sources[4]->wrongSize = true;
  mixer->Mix(1, &frame);
  EXPECT_EQ(frame.data()[0], 200 + 100);

  // A removed source is not asked any more.
  const int callsBefore = sources[2]->calls;
  mixer->RemoveSource(sources[2].get());
  mixer->Mix(1, &frame);
  EXPECT_EQ(sources[2]->calls, callsBefore);
  EXPECT_EQ(frame.data()[0], 100);
  for (auto& source : sources) mixer->RemoveSource(source.get());
  EXPECT_EQ(mixer->source_count(), 0u);
  mixer->Mix(2, &frame);
  EXPECT_TRUE(frame.muted());
  EXPECT_EQ(frame.samples_per_channel_, 480u);
  EXPECT_EQ(frame.data()[0], 0);
}

TEST(AudioMixer, LimiterKeepsTheSumOffFullScale) {
  struct Case {
    bool limiter;
    int16_t expectedFirst;
  };
  for (const auto& c : {Case{true, 0}, Case{false, 32767}}) {
    SCOPED_TRACE(c.limiter);
    auto mixer = AudioMixerImpl::Create(nullptr, c.limiter, 3);
    ConstantSource a(20000), b(20000), d(-1000);
    mixer->AddSource(&a);
    mixer->AddSource(&b);
    mixer->AddSource(&d);
    AudioFrame frame;
    for (int round = 0; round < 5; ++round) {
      mixer->Mix(1, &frame);
      const int16_t* data = frame.data();
      const auto [low, high] = std::minmax_element(data, data + frame.samples_per_channel_);
      if (c.limiter) {
        EXPECT_LE(*high, 32000);
        EXPECT_GT(*low, 30000);
      } else {
        EXPECT_EQ(*high, c.expectedFirst);
      }
    }
  }
}

TEST(AudioMixer, FollowsPreferredRatesAndChannelCount) {
  auto mixer = AudioMixerImpl::Create();
  ConstantSource narrow(1000, 16000);
  ConstantSource stereo(2000, 8000, 2);
  mixer->AddSource(&narrow);
  AudioFrame frame;
  mixer->Mix(2, &frame);
  EXPECT_EQ(mixer->output_frequency(), 16000);
  EXPECT_EQ(frame.sample_rate_hz_, 16000);
  EXPECT_EQ(frame.samples_per_channel_, 160u);
  EXPECT_EQ(frame.num_channels_, 2u);
  EXPECT_EQ(frame.data()[0], 1000);
  EXPECT_EQ(frame.data()[1], 1000);
  mixer->AddSource(&stereo);
  mixer->Mix(1, &frame);
  EXPECT_EQ(frame.sample_rate_hz_, 16000);
  EXPECT_EQ(frame.data()[5], 3000);

  webrtc::DefaultOutputRateCalculator calculator;
  EXPECT_EQ(calculator.CalculateOutputRateFromRange({}), 48000);
  const std::vector<int> rates = {8000, 22050};
  EXPECT_EQ(calculator.CalculateOutputRateFromRange(rates), 32000);
}

TEST(AudioFrame, MutesWithoutTouchingSamplesAndRefusesOversize) {
  AudioFrame frame;
  EXPECT_TRUE(frame.muted());
  std::vector<int16_t> samples(960, 77);
  frame.UpdateFrame(5, samples.data(), 480, 48000, AudioFrame::kNormalSpeech, AudioFrame::kVadActive, 2);
  EXPECT_FALSE(frame.muted());
  EXPECT_EQ(frame.data()[959], 77);
  frame.Mute();
  EXPECT_EQ(frame.data()[0], 0);
  EXPECT_EQ(frame.mutable_data()[0], 0);
  EXPECT_FALSE(frame.muted());

  std::vector<int16_t> huge(AudioFrame::kMaxDataSizeSamples + 8, 1);
  frame.UpdateFrame(0, huge.data(), huge.size(), 48000, AudioFrame::kNormalSpeech, AudioFrame::kVadActive, 1);
  EXPECT_TRUE(frame.muted());
  EXPECT_EQ(frame.samples_per_channel_, 0u);

  AudioFrame copy;
  frame.UpdateFrame(9, samples.data(), 160, 16000, AudioFrame::kNormalSpeech, AudioFrame::kVadActive, 1);
  copy.CopyFrom(frame);
  EXPECT_EQ(copy.timestamp_, 9u);
  EXPECT_EQ(copy.data()[159], 77);
}

TEST(RemoteAudioSourceAsMixerInput, QueuesWhatArrivesAndHandsOutTenMilliseconds) {
  using Info = AudioMixer::Source::AudioFrameInfo;
  auto source = webrtc_engine::RemoteAudioSource::Create();
  std::vector<int16_t> chunk(480 * 2);
  for (size_t i = 0; i < 480; ++i) {
    chunk[2 * i] = 1000;
    chunk[2 * i + 1] = -1000;
  }
  AudioFrame frame;
  // Without buffering nothing is kept.
  ASSERT_TRUE(source->pushPcm(chunk.data(), 48000, 2, 480, std::nullopt));
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kMuted);
  EXPECT_EQ(source->queuedPlayoutMs(), 0);

  source->setPlayoutBuffering(true);
  source->SetVolume(2.0);
  // Under 40 ms queued: still waiting.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(source->pushPcm(chunk.data(), 48000, 2, 480, std::nullopt));
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kMuted);
  EXPECT_TRUE(frame.muted());
  ASSERT_TRUE(source->pushPcm(chunk.data(), 48000, 2, 480, std::nullopt));
  EXPECT_EQ(source->PreferredSampleRate(), 48000);
  ASSERT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kNormal);
  EXPECT_EQ(frame.num_channels_, 2u);
  EXPECT_EQ(frame.samples_per_channel_, 480u);
  EXPECT_EQ(frame.data()[0], 2000);
  EXPECT_EQ(frame.data()[1], -2000);
  // Asked at another rate: converted, same length in time.
  ASSERT_EQ(source->GetAudioFrameWithInfo(16000, &frame), Info::kNormal);
  EXPECT_EQ(frame.samples_per_channel_, 160u);
  EXPECT_EQ(frame.sample_rate_hz_, 16000);
  // Bad requests change nothing.
  EXPECT_EQ(source->GetAudioFrameWithInfo(0, &frame), Info::kError);
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, nullptr), Info::kError);
  EXPECT_EQ(source->queuedPlayoutMs(), 20);
  EXPECT_FALSE(source->pushPcm(chunk.data(), 0, 2, 480, std::nullopt));
  EXPECT_EQ(source->queuedPlayoutMs(), 20);
  ASSERT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kNormal);
  ASSERT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kNormal);
  // Dry: muted until a new cushion builds up.
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kMuted);
  ASSERT_TRUE(source->pushPcm(chunk.data(), 48000, 2, 480, std::nullopt));
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kMuted);

  // A stalled mixer: the queue stops at half a second.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(source->pushPcm(chunk.data(), 48000, 2, 480, std::nullopt));
  EXPECT_EQ(source->queuedPlayoutMs(), 500);
  source->setState(webrtc::MediaSourceInterface::kEnded);
  EXPECT_EQ(source->GetAudioFrameWithInfo(48000, &frame), Info::kMuted);
  source->setPlayoutBuffering(false);
  EXPECT_EQ(source->queuedPlayoutMs(), 0);
}

}  // namespace
