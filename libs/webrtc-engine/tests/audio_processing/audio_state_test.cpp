// The factory's audio side against the deterministic test device: captured
// chunks go through the audio processing module to the microphone sources,
// remote sources are mixed into the speaker and seen by the module as the
// echo reference, and chunks of the wrong shape are refused.

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "audio_state/audio_state.h"
#include "audio_test_signals.h"
#include "modules/audio_device/include/test_audio_device_module.h"
#include "modules/audio_processing/audio_buffer.h"
#include "modules/audio_processing/include/audio_processing.h"
#include "pc/local_audio_source.h"
#include "rtc_base/thread.h"
#include "tracks/remote_audio_source.h"

namespace {

using webrtc::TestAudioDeviceModule;

// Keeps what a source delivers.
class CollectingSink : public webrtc::AudioTrackSinkInterface {
public:
  void OnData(const void* data, int bits, int rate, size_t channels, size_t frames) override {
    std::lock_guard lock(m_mutex);
    if (bits != 16) return;
    const auto* samples = static_cast<const int16_t*>(data);
    m_samples.insert(m_samples.end(), samples, samples + channels * frames);
    m_rate = rate;
    m_channels = channels;
  }
  std::vector<int16_t> samples() const {
    std::lock_guard lock(m_mutex);
    return m_samples;
  }
  size_t channels() const {
    std::lock_guard lock(m_mutex);
    return m_channels;
  }

private:
  mutable std::mutex m_mutex;
  std::vector<int16_t> m_samples;
  int m_rate = 0;
  size_t m_channels = 0;
};

// Counts render chunks and their level.
class RenderTap : public webrtc::CustomProcessing {
public:
  void Initialize(int, int) override {}
  void Process(webrtc::AudioBuffer* audio) override {
    std::lock_guard lock(mutex);
    ++chunks;
    for (size_t i = 0; i < audio->num_frames(); ++i) peak = std::max(peak, std::abs(audio->channels()[0][i]));
  }
  std::string ToString() const override { return "tap"; }

  std::mutex mutex;
  int chunks = 0;
  float peak = 0.0f;
};

class AudioStateTest : public testing::Test {
protected:
  void SetUp() override {
    m_worker = rtc::Thread::Create();
    m_worker->Start();
    TestAudioDeviceModule::Config config;
    config.recordingDevices = {{"mic", "mic", /*stereo=*/false}};
    config.playoutDevices = {{"speaker", "speaker", /*stereo=*/false}};
    m_adm = TestAudioDeviceModule::Create(config);
    m_adm->SetCaptureSignal(TestAudioDeviceModule::SineTone(500.0, 4000));
    auto tap = std::make_unique<RenderTap>();
    m_tap = tap.get();
    m_apm = webrtc::AudioProcessingBuilder().SetRenderPreProcessing(std::move(tap)).Create();
    webrtc::AudioProcessing::Config apmConfig;
    // Doubling shows the captured audio went through the module.
    apmConfig.pre_amplifier.enabled = true;
    apmConfig.pre_amplifier.fixed_gain_factor = 2.0f;
    m_apm->ApplyConfig(apmConfig);
    webrtc_engine::AudioState::Config stateConfig;
    stateConfig.workerThread = m_worker.get();
    stateConfig.audioDeviceModule = m_adm;
    stateConfig.audioProcessing = m_apm;
    m_state = std::make_unique<webrtc_engine::AudioState>(std::move(stateConfig));
  }

  void TearDown() override {
    m_state.reset();
    m_adm = nullptr;
    m_apm = nullptr;
    m_worker->Stop();
  }

  std::unique_ptr<rtc::Thread> m_worker;
  rtc::scoped_refptr<TestAudioDeviceModule> m_adm;
  rtc::scoped_refptr<webrtc::AudioProcessing> m_apm;
  RenderTap* m_tap = nullptr;
  std::unique_ptr<webrtc_engine::AudioState> m_state;
};

TEST_F(AudioStateTest, CapturedAudioReachesMicrophoneSourcesProcessed) {
  EXPECT_TRUE(m_adm->Initialized());
  EXPECT_FALSE(m_adm->Recording());
  auto source = webrtc::LocalAudioSource::Create(nullptr);
  CollectingSink sink;
  source->AddSink(&sink);
  m_state->addLocalSource(source);
  ASSERT_TRUE(m_adm->Recording());
  m_adm->Tick(20);
  const auto samples = sink.samples();
  ASSERT_EQ(samples.size(), 20u * 480u);
  EXPECT_EQ(sink.channels(), 1u);
  // The tone at twice its level (the pre-amplifier), past the first chunk.
  const auto expected = audio_test::tone(samples.size(), 48000, 500.0, 8000.0);
  const double ratio = audio_test::energy(samples, 4800) / audio_test::energy(expected, 4800);
  EXPECT_NEAR(ratio, 1.0, 0.05);
  source->RemoveSink(&sink);
}

TEST_F(AudioStateTest, RemoteSourcesArePlayedAndAreTheEchoReference) {
  auto remote = webrtc_engine::RemoteAudioSource::Create();
  m_state->addRemoteSource(remote);
  ASSERT_TRUE(m_adm->Playing());
  const auto tone = audio_test::tone(48000, 48000, 1000.0, 6000.0);
  // 100 ms queued, then ten steps of playout.
  for (size_t chunk = 0; chunk < 10; ++chunk) {
    ASSERT_TRUE(remote->pushPcm(&tone[chunk * 480], 48000, 1, 480, std::nullopt));
  }
  m_adm->Tick(10);
  const auto played = m_adm->PlayedSamples();
  ASSERT_EQ(m_adm->PlayedChannels(), 1u);
  ASSERT_GE(played.size(), 4800u);
  EXPECT_NEAR(audio_test::energy(played, 0, 4800) / audio_test::energy(tone, 0, 4800), 1.0, 0.05);
  {
    std::lock_guard lock(m_tap->mutex);
    EXPECT_EQ(m_tap->chunks, 10);
    EXPECT_GT(m_tap->peak, 5000.0f);
  }
  // An ended source leaves the mix.
  remote->setState(webrtc::MediaSourceInterface::kEnded);
  m_adm->Tick(1);
  EXPECT_EQ(m_state->remoteSourceCount(), 0u);

  // Removing the last remote track stops the speaker; a new one starts it.
  auto second = webrtc_engine::RemoteAudioSource::Create();
  m_state->addRemoteSource(second);
  EXPECT_EQ(m_state->remoteSourceCount(), 1u);
  EXPECT_TRUE(m_adm->Playing());
  m_state->removeRemoteSource(second.get());
  EXPECT_FALSE(m_adm->Playing());
  m_state->addRemoteSource(second);
  EXPECT_TRUE(m_adm->Playing());
}

TEST_F(AudioStateTest, MisshapenChunksAreRefused) {
  auto source = webrtc::LocalAudioSource::Create(nullptr);
  CollectingSink sink;
  source->AddSink(&sink);
  m_state->addLocalSource(source);
  const std::vector<int16_t> samples(960 * 2, 100);
  struct Case {
    const char* name;
    size_t frames;
    size_t bytesPerFrame;
    size_t channels;
    uint32_t rate;
  };
  const std::vector<Case> cases = {
      {"5 ms", 240, 2, 1, 48000},        {"20 ms", 960, 2, 1, 48000}, {"8-bit", 480, 1, 1, 48000},
      {"9 channels", 480, 18, 9, 48000}, {"rate 0", 0, 2, 1, 0},      {"96 kHz", 960, 2, 1, 96000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t level = 0;
    EXPECT_EQ(m_state->RecordedDataIsAvailable(samples.data(), c.frames, c.bytesPerFrame, c.channels, c.rate, 0, 0, 255,
                                               false, level),
              -1);
  }
  uint32_t level = 0;
  EXPECT_EQ(m_state->RecordedDataIsAvailable(nullptr, 480, 2, 1, 48000, 0, 0, 255, false, level), -1);
  EXPECT_TRUE(sink.samples().empty());
  // The next good chunk goes through.
  EXPECT_EQ(m_state->RecordedDataIsAvailable(samples.data(), 480, 2, 1, 48000, 0, 0, 255, false, level), 0);
  EXPECT_EQ(sink.samples().size(), 480u);

  size_t written = 0;
  std::vector<int16_t> out(480, 5);
  EXPECT_EQ(m_state->NeedMorePlayData(480, 3, 1, 48000, out.data(), written, nullptr, nullptr), -1);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(out[0], 5);
  // Lengths other than 10 ms are served from the 10 ms mixes.
  EXPECT_EQ(m_state->NeedMorePlayData(441, 2, 1, 48000, out.data(), written, nullptr, nullptr), 0);
  EXPECT_EQ(written, 441u);
  source->RemoveSink(&sink);
}

// Holds captured frames until the test releases them, halved.
class HoldingFrameProcessor : public webrtc::AudioFrameProcessor {
public:
  void Process(std::unique_ptr<webrtc::AudioFrame> frame) override {
    std::lock_guard lock(m_mutex);
    m_held.push_back(std::move(frame));
  }
  void SetSink(OnAudioFrameCallback sink) override {
    std::lock_guard lock(m_mutex);
    m_sink = std::move(sink);
    ++sinkCalls;
  }
  // Returns how many went out.
  size_t release() {
    std::vector<std::unique_ptr<webrtc::AudioFrame>> held;
    OnAudioFrameCallback sink;
    {
      std::lock_guard lock(m_mutex);
      held.swap(m_held);
      sink = m_sink;
    }
    if (!sink) return 0;
    for (auto& frame : held) {
      int16_t* data = frame->mutable_data();
      for (size_t i = 0; i < frame->samples_per_channel_ * frame->num_channels_; ++i) data[i] /= 2;
      sink(std::move(frame));
    }
    return held.size();
  }
  bool hasSink() {
    std::lock_guard lock(m_mutex);
    return static_cast<bool>(m_sink);
  }

  int sinkCalls = 0;

private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<webrtc::AudioFrame>> m_held;
  OnAudioFrameCallback m_sink;
};

TEST(AudioStateFrameProcessor, CapturedFramesGoThroughTheProcessorToTheSources) {
  auto worker = rtc::Thread::Create();
  worker->Start();
  auto adm = TestAudioDeviceModule::Create();
  adm->SetCaptureSignal(TestAudioDeviceModule::SineTone(300.0, 6000));
  HoldingFrameProcessor processor;
  {
    webrtc_engine::AudioState::Config config;
    config.workerThread = worker.get();
    config.audioDeviceModule = adm;
    config.audioFrameProcessor = &processor;
    webrtc_engine::AudioState state(std::move(config));
    EXPECT_TRUE(processor.hasSink());
    auto source = webrtc::LocalAudioSource::Create(nullptr);
    CollectingSink sink;
    source->AddSink(&sink);
    state.addLocalSource(source);
    adm->Tick(5);
    // Nothing reaches the source before the processor hands it on.
    EXPECT_TRUE(sink.samples().empty());
    EXPECT_EQ(processor.release(), 5u);
    const auto samples = sink.samples();
    ASSERT_EQ(samples.size(), 5u * 480u * sink.channels());
    int16_t peak = 0;
    for (int16_t sample : samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(sample)));
    EXPECT_NEAR(peak, 3000, 50);
    source->RemoveSink(&sink);
  }
  // The audio side let go of the processor when it went.
  EXPECT_FALSE(processor.hasSink());
  EXPECT_EQ(processor.sinkCalls, 2);
  EXPECT_EQ(processor.release(), 0u);
  adm = nullptr;
  worker->Stop();
}

}  // namespace
