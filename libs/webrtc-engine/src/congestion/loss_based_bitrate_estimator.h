#pragma once

// The send bitrate of one peer connection, estimated from what the far end's
// RTCP receiver reports say about loss and round trip: webrtcbin has no
// congestion controller here, so without this an encoder would keep sending
// at its configured maximum into a lossy link.
//
// Low loss (under 2 %) lets the rate grow by 8 % a second; moderate loss holds
// it; high loss (over 10 %) cuts it by half the loss fraction, at most once
// per round trip plus 300 ms so one burst is not punished twice. The result
// stays within [min, max]; the maximum follows the encoding's max bitrate.
// Plain logic, driven by the caller's clock; one thread (the worker).

#include <cstdint>
#include <optional>

#include "api/units/time_delta.h"
#include "api/units/timestamp.h"

namespace webrtc_engine {

class LossBasedBitrateEstimator {
public:
  struct Config {
    int64_t minBitrateBps = 30'000;
    int64_t startBitrateBps = 300'000;
    int64_t maxBitrateBps = 2'500'000;
    double lowLossFraction = 0.02;
    double highLossFraction = 0.10;
    double increasePerSecond = 0.08;
  };

  LossBasedBitrateEstimator();
  explicit LossBasedBitrateEstimator(const Config& config);

  // One receiver report block: the fraction lost since the previous report
  // (0..1; the RTCP byte divided by 256) and the round trip if known.
  void onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip, webrtc::Timestamp now);

  // The encoding's max bitrate changed; the target never exceeds it. A value
  // at or below the minimum is raised to the minimum.
  void setMaxBitrate(int64_t bps);

  int64_t targetBitrateBps() const { return m_targetBps; }
  std::optional<webrtc::TimeDelta> roundTrip() const { return m_roundTrip; }
  double lastFractionLost() const { return m_lastFractionLost; }

private:
  int64_t clamp(double bps) const;

  Config m_config;
  int64_t m_targetBps;
  double m_lastFractionLost = 0;
  std::optional<webrtc::TimeDelta> m_roundTrip;
  std::optional<webrtc::Timestamp> m_lastReport;
  std::optional<webrtc::Timestamp> m_lastDecrease;
};

}  // namespace webrtc_engine
