// Our echo detector: a delayed, scaled copy of the render signal in the
// capture signal reads as likely echo; an unrelated capture signal does not.

#include <gtest/gtest.h>

#include <vector>

#include "api/audio/echo_detector_creator.h"
#include "audio_test_signals.h"
#include "modules/audio_processing/include/audio_processing.h"

namespace {

constexpr int kRate = 48000;
constexpr size_t kChunk = kRate / 100;

std::vector<float> toFloat(const std::vector<int16_t>& samples) {
  return std::vector<float>(samples.begin(), samples.end());
}

webrtc::EchoDetector::Metrics run(const std::vector<int16_t>& render, const std::vector<int16_t>& capture) {
  auto detector = webrtc::CreateEchoDetector();
  detector->Initialize(kRate, 1, kRate, 1);
  const auto renderFloat = toFloat(render);
  const auto captureFloat = toFloat(capture);
  EXPECT_FALSE(detector->GetMetrics().echo_likelihood.has_value());
  for (size_t at = 0; at + kChunk <= render.size(); at += kChunk) {
    detector->AnalyzeRenderAudio(rtc::ArrayView<const float>(&renderFloat[at], kChunk));
    detector->AnalyzeCaptureAudio(rtc::ArrayView<const float>(&captureFloat[at], kChunk));
  }
  return detector->GetMetrics();
}

TEST(EchoDetector, TellsEchoFromIndependentAudio) {
  const size_t length = kRate * 10;
  const auto render = audio_test::bursts(length, kRate, 6000.0, 21);
  const auto nearEnd = audio_test::bursts(length, kRate, 3000.0, 99);
  const auto floor = audio_test::noise(length, 50.0, 5);

  struct Case {
    const char* name;
    size_t delayChunks;
    double echoGain;
    bool withNearEnd;
    bool echo;
  };
  const std::vector<Case> cases = {
      {"echo after 120 ms", 12, 0.3, false, true},        {"echo after 0 ms", 0, 0.5, false, true},
      {"echo after 450 ms", 45, 0.1, false, true},        {"no echo, own talk", 0, 0.0, true, false},
      {"no echo, only room noise", 0, 0.0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> capture(length);
    for (size_t i = 0; i < length; ++i) {
      const size_t delay = c.delayChunks * kChunk;
      const double echo = i >= delay ? c.echoGain * render[i - delay] : 0.0;
      capture[i] = static_cast<int16_t>(echo + floor[i] + (c.withNearEnd ? nearEnd[i] : 0));
    }
    const auto metrics = run(render, capture);
    ASSERT_TRUE(metrics.echo_likelihood.has_value());
    ASSERT_TRUE(metrics.echo_likelihood_recent_max.has_value());
    EXPECT_GE(*metrics.echo_likelihood_recent_max, *metrics.echo_likelihood);
    if (c.echo) {
      EXPECT_GT(*metrics.echo_likelihood, 0.8);
    } else {
      EXPECT_LT(*metrics.echo_likelihood, 0.4);
    }
  }
}

TEST(EchoDetector, ReportsThroughTheAudioProcessingModule) {
  auto module = webrtc::AudioProcessingBuilder().SetEchoDetector(webrtc::CreateEchoDetector()).Create();
  ASSERT_TRUE(module);
  const webrtc::StreamConfig format(kRate, 1);
  const auto render = audio_test::bursts(kRate * 5, kRate, 6000.0, 8);
  std::vector<int16_t> capture(render.size(), 0);
  for (size_t i = 10 * kChunk; i < render.size(); ++i) capture[i] = static_cast<int16_t>(render[i - 10 * kChunk] / 4);
  std::vector<int16_t> out(kChunk);
  for (size_t at = 0; at + kChunk <= render.size(); at += kChunk) {
    ASSERT_EQ(module->ProcessReverseStream(&render[at], format, format, out.data()), 0);
    ASSERT_EQ(module->ProcessStream(&capture[at], format, format, out.data()), 0);
  }
  const auto stats = module->GetStatistics();
  ASSERT_TRUE(stats.residual_echo_likelihood.has_value());
  EXPECT_GT(*stats.residual_echo_likelihood, 0.8);
}

}  // namespace
