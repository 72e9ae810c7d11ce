#pragma once

// Our echo detector: keeps the power of each 10 ms render and capture block
// and, for every delay from 0 to 500 ms, the running normalised
// cross-correlation of capture power against delayed render power. The echo
// likelihood is the best correlation over the delays (0..1); the recent
// maximum covers the last 10 seconds. Reference counted (shared with the
// audio processing module); render blocks arrive on the playout thread and
// capture blocks on the capture thread, a mutex keeps them apart.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "modules/audio_processing/include/audio_processing.h"

namespace webrtc_engine {

class PowerEchoDetector : public webrtc::EchoDetector {
public:
  static constexpr size_t kMaxDelayBlocks = 50;
  // Blocks of capture audio before the first estimate.
  static constexpr size_t kWarmUpBlocks = 100;
  static constexpr size_t kRecentMaxBlocks = 1000;

  void Initialize(int capture_sample_rate_hz, int num_capture_channels, int render_sample_rate_hz,
                  int num_render_channels) override;
  void AnalyzeRenderAudio(rtc::ArrayView<const float> render_audio) override;
  void AnalyzeCaptureAudio(rtc::ArrayView<const float> capture_audio) override;
  Metrics GetMetrics() const override;

protected:
  PowerEchoDetector();
  ~PowerEchoDetector() override;

private:
  // Running moments of one delay.
  struct LagStatistics {
    double meanCapture = 0.0;
    double meanRender = 0.0;
    double capturePower = 0.0;
    double renderPower = 0.0;
    double cross = 0.0;
  };

  void resetLocked();

  mutable std::mutex m_mutex;
  // Render block powers waiting for their capture block.
  std::deque<double> m_pendingRender;
  // Newest first; index = delay in blocks.
  std::deque<double> m_renderHistory;
  std::vector<LagStatistics> m_lags;
  size_t m_captureBlocks = 0;
  std::optional<double> m_likelihood;
  std::deque<double> m_recent;
};

}  // namespace webrtc_engine
