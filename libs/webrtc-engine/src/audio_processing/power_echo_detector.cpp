#include "audio_processing/power_echo_detector.h"

#include <algorithm>
#include <cmath>

#include "api/audio/echo_detector_creator.h"
#include "api/make_ref_counted.h"

namespace webrtc_engine {

namespace {

// About two seconds of memory at 100 blocks a second.
constexpr double kSmoothing = 0.005;
// Power variances below this (silence, or a perfectly steady signal) say
// nothing about echo.
constexpr double kMinVariance = 1e-6;
constexpr size_t kMaxPendingRender = 100;

double blockPower(rtc::ArrayView<const float> audio) {
  if (audio.empty()) return 0.0;
  double sum = 0.0;
  for (float sample : audio) sum += static_cast<double>(sample) * sample;
  // Power in dB keeps loud and quiet passages on one footing.
  return 10.0 * std::log10(sum / static_cast<double>(audio.size()) + 1.0);
}

}  // namespace

PowerEchoDetector::PowerEchoDetector() {
  resetLocked();
}

PowerEchoDetector::~PowerEchoDetector() = default;

void PowerEchoDetector::resetLocked() {
  m_pendingRender.clear();
  m_renderHistory.assign(kMaxDelayBlocks + 1, 0.0);
  m_lags.assign(kMaxDelayBlocks + 1, LagStatistics{});
  m_captureBlocks = 0;
  m_likelihood.reset();
  m_recent.clear();
}

void PowerEchoDetector::Initialize(int, int, int, int) {
  std::lock_guard lock(m_mutex);
  resetLocked();
}

void PowerEchoDetector::AnalyzeRenderAudio(rtc::ArrayView<const float> render_audio) {
  const double power = blockPower(render_audio);
  std::lock_guard lock(m_mutex);
  m_pendingRender.push_back(power);
  if (m_pendingRender.size() > kMaxPendingRender) m_pendingRender.pop_front();
}

void PowerEchoDetector::AnalyzeCaptureAudio(rtc::ArrayView<const float> capture_audio) {
  const double capture = blockPower(capture_audio);
  std::lock_guard lock(m_mutex);
  // One render block per capture block; with none waiting the playout has
  // stalled and played nothing.
  double render = 0.0;
  if (!m_pendingRender.empty()) {
    render = m_pendingRender.front();
    m_pendingRender.pop_front();
  }
  m_renderHistory.push_front(render);
  m_renderHistory.pop_back();

  double best = 0.0;
  for (size_t lag = 0; lag < m_lags.size(); ++lag) {
    LagStatistics& s = m_lags[lag];
    const double r = m_renderHistory[lag];
    s.meanCapture += kSmoothing * (capture - s.meanCapture);
    s.meanRender += kSmoothing * (r - s.meanRender);
    s.capturePower += kSmoothing * (capture * capture - s.capturePower);
    s.renderPower += kSmoothing * (r * r - s.renderPower);
    s.cross += kSmoothing * (capture * r - s.cross);
    const double varCapture = s.capturePower - s.meanCapture * s.meanCapture;
    const double varRender = s.renderPower - s.meanRender * s.meanRender;
    if (varCapture < kMinVariance || varRender < kMinVariance) continue;
    const double correlation = (s.cross - s.meanCapture * s.meanRender) / std::sqrt(varCapture * varRender);
    best = std::max(best, correlation);
  }
  ++m_captureBlocks;
  if (m_captureBlocks < kWarmUpBlocks) return;
  m_likelihood = std::clamp(best, 0.0, 1.0);
  m_recent.push_back(*m_likelihood);
  if (m_recent.size() > kRecentMaxBlocks) m_recent.pop_front();
}

webrtc::EchoDetector::Metrics PowerEchoDetector::GetMetrics() const {
  std::lock_guard lock(m_mutex);
  Metrics metrics;
  metrics.echo_likelihood = m_likelihood;
  if (!m_recent.empty()) metrics.echo_likelihood_recent_max = *std::max_element(m_recent.begin(), m_recent.end());
  return metrics;
}

}  // namespace webrtc_engine

namespace webrtc {
inline namespace audio_layer {

rtc::scoped_refptr<EchoDetector> CreateEchoDetector() {
  return rtc::make_ref_counted<webrtc_engine::PowerEchoDetector>();
}

}  // namespace audio_layer
}  // namespace webrtc
