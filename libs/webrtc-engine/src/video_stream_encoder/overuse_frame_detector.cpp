#include "video/adaptation/overuse_frame_detector.h"

#include <algorithm>
#include <cmath>

namespace webrtc {

namespace {

// Weight of a new sample in the moving averages: about the last 20 frames count.
constexpr double kSampleWeight = 0.05;

}  // namespace

OveruseFrameDetector::OveruseFrameDetector(CpuOveruseMetricsObserver* metrics_observer)
    : m_observer(metrics_observer) {}

OveruseFrameDetector::OveruseFrameDetector(CpuOveruseMetricsObserver* metrics_observer,
                                           const FieldTrialsView& /*field_trials*/)
    : OveruseFrameDetector(metrics_observer) {}

OveruseFrameDetector::~OveruseFrameDetector() = default;

void OveruseFrameDetector::SetOptions(const CpuOveruseOptions& options) { m_options = options; }

void OveruseFrameDetector::OnTargetFramerateUpdated(int framerate_fps) {
  if (framerate_fps > 0) m_targetFramerate = framerate_fps;
}

void OveruseFrameDetector::FrameCaptured(const VideoFrame& /*frame*/, int64_t time_when_first_seen_us) {
  if (m_lastCaptureUs && time_when_first_seen_us > *m_lastCaptureUs) {
    // A long pause (a still screen) is not a frame interval worth averaging.
    const double intervalMs =
        std::min((time_when_first_seen_us - *m_lastCaptureUs) / 1000.0, double(m_options.frame_timeout_interval_ms));
    m_frameIntervalMs =
        m_frameIntervalMs < 0 ? intervalMs : (1 - kSampleWeight) * m_frameIntervalMs + kSampleWeight * intervalMs;
  }
  m_lastCaptureUs = time_when_first_seen_us;
}

void OveruseFrameDetector::FrameSent(uint32_t /*timestamp*/, int64_t /*time_sent_in_us*/, int64_t /*capture_time_us*/,
                                     std::optional<int> encode_duration_us) {
  if (!encode_duration_us || *encode_duration_us < 0) return;
  const double encodeMs = *encode_duration_us / 1000.0;
  m_encodeTimeMs = m_encodeTimeMs < 0 ? encodeMs : (1 - kSampleWeight) * m_encodeTimeMs + kSampleWeight * encodeMs;
  if (m_observer) m_observer->OnEncodedFrameTimeMeasured(static_cast<int>(std::lround(m_encodeTimeMs)),
                                                         EncodeUsagePercent());
}

int OveruseFrameDetector::EncodeUsagePercent() const {
  if (m_encodeTimeMs < 0) return -1;
  // Until two frames have been seen, assume they come at the target rate.
  const double intervalMs = m_frameIntervalMs > 0 ? m_frameIntervalMs : 1000.0 / m_targetFramerate;
  return static_cast<int>(std::lround(100.0 * m_encodeTimeMs / intervalMs));
}

}  // namespace webrtc
