#pragma once

// Turns a link's round-trip time and loss into a score from 1 (unusable) to
// 100 (perfect). It recomputes at most once per interval and keeps its
// previous score unless the new one differs by more than 15%, so the score
// does not flicker with every sample. Owned by its user (the conversation
// state keeps one for the direct link) and not synchronised: the owner's lock
// or thread serialises the calls.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace vadiz {

class NetworkScoreCalculator {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::milliseconds kDefaultInterval = std::chrono::seconds(5);
  static constexpr std::int32_t kInitialScore = 100;

  // `interval`: the least time between two computations (5 s when empty).
  // `clock`: the steady clock, replaceable for tests.
  explicit NetworkScoreCalculator(std::optional<std::chrono::milliseconds> interval = std::nullopt,
                                  Clock clock = {});

  // rtt in milliseconds, loss as a fraction (0.1 = 10%).
  std::int32_t calculate(double rttMs, double loss);
  std::int32_t operator()(double rttMs, double loss) { return calculate(rttMs, loss); }

  std::int32_t lastScore() const { return m_lastScore; }

private:
  std::chrono::steady_clock::time_point now() const;

  Clock m_clock;
  std::chrono::milliseconds m_interval;
  double m_lastRttSec = 0;
  double m_lastLoss = 0;
  std::chrono::steady_clock::time_point m_lastTime;
  std::int32_t m_lastScore = kInitialScore;
};

}  // namespace vadiz
