#include "vadiz/network_score_calculator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>

namespace vadiz {
namespace {

using namespace std::chrono_literals;

// A steady clock the test moves by hand.
struct ManualClock {
  std::shared_ptr<std::chrono::steady_clock::time_point> now =
      std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::time_point{} + 1h);

  NetworkScoreCalculator::Clock function() const {
    return [now = now] { return *now; };
  }
  void advance(std::chrono::milliseconds step) const { *now += step; }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NetworkScoreCalculatorTest, FirstComputationFromAScoreOf100) {
  struct Case {
    const char* name;
    double rttMs;
    double loss;
    std::int32_t score;
  };
  const Case cases[] = {
      {"perfect", 100, 0, 100},
      {"rtt up to 400 ms costs nothing", 442, 0, 100},              // n = round(0.494) = 0
      {"one step of 85 ms: 86 is within 15% of 100", 485, 0, 100},  // n = 1
      {"two steps: 0.86^2 = 74", 570, 0, 74},
      {"n rounds to the nearest step", 443, 0, 100},  // n = round(0.506) = 1: 86, kept
      {"five steps", 825, 0, 47},                     // 0.86^5 = 0.4704
      {"10% loss", 100, 0.1, 25},                     // 1 - 0.75
      {"4% loss", 100, 0.04, 70},
      {"2% loss: 85 is exactly 15% off, kept", 100, 0.02, 100},
      {"loss beyond 13.3% floors at 1", 100, 0.2, 1},
      {"both", 570, 0.04, 52},  // 0.7396 x 0.7 = 0.5177
      {"negative values count as nothing", -1000, -0.5, 100},
      {"NaN counts as nothing", kNaN, kNaN, 100},
      {"an infinite rtt floors at 1", kInf, 0, 1},
      {"an infinite loss floors at 1", 100, kInf, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    NetworkScoreCalculator calculator(std::nullopt, clock.function());
    clock.advance(5s);
    EXPECT_EQ(calculator.calculate(c.rttMs, c.loss), c.score);
    EXPECT_EQ(calculator.lastScore(), c.score);
  }
}

TEST(NetworkScoreCalculatorTest, RecomputesAtMostOncePerIntervalAndOnlyOnBigChanges) {
  struct Step {
    std::chrono::milliseconds after;  // since the previous step
    double rttMs;
    double loss;
    std::int32_t score;
  };
  const Step steps[] = {
      {0ms, 100, 0.1, 100},        // constructed just now: within the interval
      {4'999ms, 100, 0.1, 100},    // still within it
      {1ms, 100, 0.1, 25},         // exactly 5 s after construction: computed
      {1s, 100, 0, 25},            // the interval restarts at each computation
      {4s, 100, 0, 100},           // 5 s later: 100 is 300% off 25
      {5s, 100, 0.02, 100},        // 85 is 15% off: not more than 15%, kept
      {5s, 100, 0.025, 81},        // 81: 19% off, taken
      {5s, 100, 0.015, 81},        // 89: 9.9% off 81, kept
      {10s, 100, 0.0, 100},        // 23% off 81, taken
      {5s, 570, 0.2, 1},           // 1: taken
      {5s, 100, 0.1, 25},          // 25 is 2400% off 1
  };
  ManualClock clock;
  NetworkScoreCalculator calculator(std::nullopt, clock.function());
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(index++);
    clock.advance(step.after);
    EXPECT_EQ(calculator(step.rttMs, step.loss), step.score);
  }
}

TEST(NetworkScoreCalculatorTest, IntervalIsConfigurable) {
  ManualClock clock;
  NetworkScoreCalculator calculator(1s, clock.function());
  EXPECT_EQ(calculator.calculate(100, 0.1), 100);
  clock.advance(1s);
  EXPECT_EQ(calculator.calculate(100, 0.1), 25);
  EXPECT_EQ(NetworkScoreCalculator::kDefaultInterval, 5s);
}

TEST(NetworkScoreCalculatorTest, StartsAt100) {
  NetworkScoreCalculator calculator;
  EXPECT_EQ(calculator.lastScore(), 100);
}

}  // namespace
}  // namespace vadiz
