#pragma once

// Measures how much of the time between frames the encoder spends encoding
// (the encode usage) and reports each measurement to a
// CpuOveruseMetricsObserver. Owned by its VideoStreamEncoder and used on
// its encoder queue only; the observer is owned by the caller.

#include <cstdint>
#include <optional>

#include "api/field_trials_view.h"
#include "api/video/video_frame.h"

namespace webrtc {

class CpuOveruseMetricsObserver {
public:
  virtual ~CpuOveruseMetricsObserver() = default;
  // The smoothed encode time of a frame and its share of the frame
  // interval, in percent.
  virtual void OnEncodedFrameTimeMeasured(int /*encode_duration_ms*/, int /*encode_usage_percent*/) {}
};

// Thresholds of the overuse check (in percent of the frame interval).
struct CpuOveruseOptions {
  int low_encode_usage_threshold_percent = 42;
  int high_encode_usage_threshold_percent = 85;
  int frame_timeout_interval_ms = 1500;
  int min_frame_samples = 120;
  int min_process_count = 3;
  int high_threshold_consecutive_count = 2;
  // Smoothing time of the usage average; 0 picks the default.
  int filter_time_ms = 0;
};

class OveruseFrameDetector {
public:
  explicit OveruseFrameDetector(CpuOveruseMetricsObserver* metrics_observer);
  OveruseFrameDetector(CpuOveruseMetricsObserver* metrics_observer, const FieldTrialsView& field_trials);
  virtual ~OveruseFrameDetector();

  OveruseFrameDetector(const OveruseFrameDetector&) = delete;
  OveruseFrameDetector& operator=(const OveruseFrameDetector&) = delete;

  virtual void SetOptions(const CpuOveruseOptions& options);
  virtual void OnTargetFramerateUpdated(int framerate_fps);
  // A frame entered the encoder at `time_when_first_seen_us`.
  virtual void FrameCaptured(const VideoFrame& frame, int64_t time_when_first_seen_us);
  // It was encoded in `encode_duration_us` (none when it was dropped).
  virtual void FrameSent(uint32_t timestamp, int64_t time_sent_in_us, int64_t capture_time_us,
                         std::optional<int> encode_duration_us);

  // The smoothed usage so far, in percent; -1 before the first frame.
  int EncodeUsagePercent() const;

private:
  CpuOveruseMetricsObserver* const m_observer;
  CpuOveruseOptions m_options;
  int m_targetFramerate = 30;
  std::optional<int64_t> m_lastCaptureUs;
  double m_frameIntervalMs = -1;
  double m_encodeTimeMs = -1;
};

}  // namespace webrtc
