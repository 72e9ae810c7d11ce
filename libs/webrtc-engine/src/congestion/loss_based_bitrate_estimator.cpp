#include "congestion/loss_based_bitrate_estimator.h"

#include <algorithm>
#include <cmath>

namespace webrtc_engine {

namespace {

// Without a measured round trip, assume a typical one.
constexpr webrtc::TimeDelta kDefaultRoundTrip = webrtc::TimeDelta::Millis(100);
constexpr webrtc::TimeDelta kDecreaseGuard = webrtc::TimeDelta::Millis(300);
// A report after a long silence grows the rate by at most this much time.
constexpr webrtc::TimeDelta kMaxIncreaseStep = webrtc::TimeDelta::Seconds(1);

}  // namespace

LossBasedBitrateEstimator::LossBasedBitrateEstimator() : LossBasedBitrateEstimator(Config{}) {}

LossBasedBitrateEstimator::LossBasedBitrateEstimator(const Config& config) : m_config(config), m_targetBps(0) {
  m_config.minBitrateBps = std::max<int64_t>(m_config.minBitrateBps, 1);
  m_config.maxBitrateBps = std::max(m_config.maxBitrateBps, m_config.minBitrateBps);
  m_targetBps = clamp(static_cast<double>(m_config.startBitrateBps));
}

int64_t LossBasedBitrateEstimator::clamp(double bps) const {
  if (!std::isfinite(bps)) return m_config.maxBitrateBps;
  return static_cast<int64_t>(
      std::clamp(bps, static_cast<double>(m_config.minBitrateBps), static_cast<double>(m_config.maxBitrateBps)));
}

void LossBasedBitrateEstimator::setMaxBitrate(int64_t bps) {
  m_config.maxBitrateBps = std::max(bps, m_config.minBitrateBps);
  m_targetBps = clamp(static_cast<double>(m_targetBps));
}

void LossBasedBitrateEstimator::onReceiverReport(double fractionLost, std::optional<webrtc::TimeDelta> roundTrip,
                                                 webrtc::Timestamp now) {
  // A corrupt report block must not turn into a corrupt rate.
  if (!std::isfinite(fractionLost)) fractionLost = 0;
  fractionLost = std::clamp(fractionLost, 0.0, 1.0);
  if (roundTrip && roundTrip->us() >= 0) m_roundTrip = roundTrip;
  m_lastFractionLost = fractionLost;

  const webrtc::TimeDelta sinceLast =
      m_lastReport && now > *m_lastReport ? std::min(now - *m_lastReport, kMaxIncreaseStep) : webrtc::TimeDelta::Zero();
  m_lastReport = now;

  if (fractionLost < m_config.lowLossFraction) {
    const double seconds = static_cast<double>(sinceLast.us()) / 1e6;
    const double grown = static_cast<double>(m_targetBps) * std::pow(1.0 + m_config.increasePerSecond, seconds);
    // Always move by at least 1 kbps so a low rate is not stuck by rounding.
    m_targetBps = clamp(std::max(grown, static_cast<double>(m_targetBps) + (seconds > 0 ? 1000.0 : 0.0)));
    return;
  }
  if (fractionLost <= m_config.highLossFraction) return;

  const webrtc::TimeDelta guard = m_roundTrip.value_or(kDefaultRoundTrip) + kDecreaseGuard;
  if (m_lastDecrease && now - *m_lastDecrease < guard) return;
  m_lastDecrease = now;
  m_targetBps = clamp(static_cast<double>(m_targetBps) * (1.0 - 0.5 * fractionLost));
}

}  // namespace webrtc_engine
