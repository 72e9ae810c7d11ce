// Audio processing cost per 10 ms chunk: the call's capture chain over the
// system library (with the render side feeding the echo canceller), our
// mixer, the band split, and the echo detector.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "api/audio/audio_frame.h"
#include "api/audio/echo_detector_creator.h"
#include "modules/audio_mixer/audio_mixer_impl.h"
#include "modules/audio_processing/audio_buffer.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace {

constexpr int kRate = 48000;
constexpr size_t kFrames = kRate / 100;

std::vector<int16_t> noise(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> distribution(-3000, 3000);
  std::vector<int16_t> out(count);
  for (auto& sample : out) sample = static_cast<int16_t>(distribution(generator));
  return out;
}

// The switches the call turns on.
webrtc::AudioProcessing::Config callConfig() {
  webrtc::AudioProcessing::Config config;
  config.high_pass_filter.enabled = true;
  config.echo_canceller.enabled = true;
  config.noise_suppression.enabled = true;
  config.noise_suppression.level = webrtc::AudioProcessing::Config::NoiseSuppression::kLow;
  config.gain_controller1.enabled = true;
  config.gain_controller2.enabled = true;
  config.gain_controller2.adaptive_digital.enabled = true;
  return config;
}

void BM_CaptureAndRenderChunk(benchmark::State& state) {
  auto apm = webrtc::AudioProcessingBuilder().SetEchoDetector(webrtc::CreateEchoDetector()).Create();
  apm->ApplyConfig(callConfig());
  const webrtc::StreamConfig format(kRate, 1);
  const auto capture = noise(kFrames * 100, 1);
  const auto render = noise(kFrames * 100, 2);
  std::vector<int16_t> out(kFrames);
  size_t chunk = 0;
  for (auto _ : state) {
    const size_t at = (chunk++ % 100) * kFrames;
    apm->ProcessReverseStream(&render[at], format, format, out.data());
    apm->set_stream_delay_ms(40);
    apm->set_stream_analog_level(200);
    apm->ProcessStream(&capture[at], format, format, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptureAndRenderChunk);

class NoiseSource : public webrtc::AudioMixer::Source {
public:
  explicit NoiseSource(unsigned seed) : m_samples(noise(kFrames * 2, seed)) {}
  AudioFrameInfo GetAudioFrameWithInfo(int rate, webrtc::AudioFrame* frame) override {
    frame->UpdateFrame(0, m_samples.data(), static_cast<size_t>(rate / 100), rate, webrtc::AudioFrame::kNormalSpeech,
                       webrtc::AudioFrame::kVadActive, 2);
    return AudioFrameInfo::kNormal;
  }
  int Ssrc() const override { return 0; }
  int PreferredSampleRate() const override { return kRate; }

private:
  std::vector<int16_t> m_samples;
};

void BM_MixThreeOfFiveStereo(benchmark::State& state) {
  auto mixer = webrtc::AudioMixerImpl::Create();
  std::vector<std::unique_ptr<NoiseSource>> sources;
  for (unsigned i = 0; i < 5; ++i) {
    sources.push_back(std::make_unique<NoiseSource>(i));
    mixer->AddSource(sources.back().get());
  }
  webrtc::AudioFrame frame;
  for (auto _ : state) {
    mixer->Mix(2, &frame);
    benchmark::DoNotOptimize(frame.data());
  }
  for (auto& source : sources) mixer->RemoveSource(source.get());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MixThreeOfFiveStereo);

void BM_BandSplitAndMerge48k(benchmark::State& state) {
  webrtc::AudioBuffer buffer(kRate, 1, kRate, 1, kRate, 1);
  const auto input = noise(kFrames, 3);
  buffer.CopyFrom(input.data(), webrtc::StreamConfig(kRate, 1));
  for (auto _ : state) {
    buffer.SplitIntoFrequencyBands();
    buffer.MergeFrequencyBands();
    benchmark::DoNotOptimize(buffer.channels()[0]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BandSplitAndMerge48k);

void BM_EchoDetectorChunk(benchmark::State& state) {
  auto detector = webrtc::CreateEchoDetector();
  detector->Initialize(kRate, 1, kRate, 1);
  const auto samples = noise(kFrames, 4);
  const std::vector<float> floats(samples.begin(), samples.end());
  for (auto _ : state) {
    detector->AnalyzeRenderAudio(floats);
    detector->AnalyzeCaptureAudio(floats);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EchoDetectorChunk);

}  // namespace

BENCHMARK_MAIN();
