#include "vadiz/network_score_calculator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vadiz {

NetworkScoreCalculator::NetworkScoreCalculator(std::optional<std::chrono::milliseconds> interval, Clock clock)
    : m_clock(std::move(clock)), m_interval(interval.value_or(kDefaultInterval)), m_lastTime(now()) {}

std::chrono::steady_clock::time_point NetworkScoreCalculator::now() const {
  return m_clock ? m_clock() : std::chrono::steady_clock::now();
}

std::int32_t NetworkScoreCalculator::calculate(double rttMs, double loss) {
  const auto current = now();
  if (current - m_lastTime < m_interval) return m_lastScore;
  m_lastRttSec = rttMs / 1000;
  m_lastLoss = loss;
  m_lastTime = current;

  // Every 85 ms of round trip beyond 400 ms costs 14%; every percent of loss
  // 7.5%. The arithmetic stays in double so odd inputs (NaN, infinities)
  // land on a bound instead of an undefined conversion.
  const double steps = std::round((m_lastRttSec - 0.4) / 0.085);
  const double rttFactor = steps >= 1 ? std::pow(0.86, steps) : 1.0;
  const double lossFactor = loss > 0 ? std::max(0.0, 1 - 7.5 * loss) : 1.0;
  const double raw = std::round(rttFactor * lossFactor * 100);
  const auto score = static_cast<std::int32_t>(std::clamp(std::isnan(raw) ? 100.0 : raw, 1.0, 100.0));

  const double change = std::abs(static_cast<double>(m_lastScore - score)) / std::max(m_lastScore, 1);
  if (change > 0.15) {
    m_lastScore = score;
    return score;
  }
  return m_lastScore;
}

}  // namespace vadiz
