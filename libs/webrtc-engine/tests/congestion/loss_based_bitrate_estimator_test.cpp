#include "congestion/loss_based_bitrate_estimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using webrtc::TimeDelta;
using webrtc::Timestamp;
using webrtc_engine::LossBasedBitrateEstimator;

constexpr TimeDelta kReportInterval = TimeDelta::Millis(500);

// Feeds `count` reports of the same loss, one every half second.
int64_t feed(LossBasedBitrateEstimator& estimator, Timestamp& now, double loss, int count,
             TimeDelta rtt = TimeDelta::Millis(50)) {
  for (int i = 0; i < count; ++i) {
    now = now + kReportInterval;
    estimator.onReceiverReport(loss, rtt, now);
  }
  return estimator.targetBitrateBps();
}

TEST(LossBasedBitrateEstimatorTest, GrowsOnACleanLinkUpToTheMaximum) {
  LossBasedBitrateEstimator estimator;
  Timestamp now = Timestamp::Seconds(1);
  estimator.onReceiverReport(0, std::nullopt, now);
  EXPECT_EQ(estimator.targetBitrateBps(), 300'000);
  const int64_t afterTenSeconds = feed(estimator, now, 0.0, 20);
  // 8 % a second for ten seconds.
  EXPECT_NEAR(static_cast<double>(afterTenSeconds), 300'000 * std::pow(1.08, 10), 2'000);
  EXPECT_EQ(feed(estimator, now, 0.0, 200), 2'500'000);
}

TEST(LossBasedBitrateEstimatorTest, HoldsUnderModerateLossAndCutsUnderHighLoss) {
  LossBasedBitrateEstimator estimator;
  Timestamp now = Timestamp::Seconds(1);
  estimator.onReceiverReport(0, TimeDelta::Millis(50), now);
  EXPECT_EQ(feed(estimator, now, 0.05, 10), 300'000);
  // 20 % loss: each cut takes 10 %; reports every 500 ms are past the guard
  // of 50 + 300 ms, so every report cuts.
  EXPECT_EQ(feed(estimator, now, 0.20, 1), 270'000);
  EXPECT_EQ(feed(estimator, now, 0.20, 1), 243'000);
  // Sustained loss ends at the minimum, never below.
  EXPECT_EQ(feed(estimator, now, 0.5, 100), 30'000);
}

TEST(LossBasedBitrateEstimatorTest, OneBurstWithinARoundTripIsCutOnce) {
  LossBasedBitrateEstimator estimator;
  Timestamp now = Timestamp::Seconds(1);
  estimator.onReceiverReport(0.3, TimeDelta::Millis(400), now);
  const int64_t afterFirst = estimator.targetBitrateBps();
  EXPECT_EQ(afterFirst, 255'000);
  estimator.onReceiverReport(0.3, TimeDelta::Millis(400), now + TimeDelta::Millis(200));
  EXPECT_EQ(estimator.targetBitrateBps(), afterFirst);
  estimator.onReceiverReport(0.3, TimeDelta::Millis(400), now + TimeDelta::Millis(701));
  EXPECT_LT(estimator.targetBitrateBps(), afterFirst);
}

TEST(LossBasedBitrateEstimatorTest, LoweringTheMaximumLowersTheTargetAtOnce) {
  LossBasedBitrateEstimator estimator;
  Timestamp now = Timestamp::Seconds(1);
  feed(estimator, now, 0.0, 100);
  estimator.setMaxBitrate(500'000);
  EXPECT_EQ(estimator.targetBitrateBps(), 500'000);
  estimator.setMaxBitrate(0);
  EXPECT_EQ(estimator.targetBitrateBps(), 30'000);
}

struct BadReport {
  const char* name;
  double loss;
};

class BadReportTest : public ::testing::TestWithParam<BadReport> {};

TEST_P(BadReportTest, CorruptReportsKeepTheRateFiniteAndInRange) {
  LossBasedBitrateEstimator estimator;
  Timestamp now = Timestamp::Seconds(1);
  for (int i = 0; i < 50; ++i) {
    now = now + kReportInterval;
    estimator.onReceiverReport(GetParam().loss, TimeDelta::Millis(-5), now);
    EXPECT_GE(estimator.targetBitrateBps(), 30'000);
    EXPECT_LE(estimator.targetBitrateBps(), 2'500'000);
  }
  // A report from the past does not grow the rate.
  const int64_t before = estimator.targetBitrateBps();
  estimator.onReceiverReport(0, std::nullopt, Timestamp::Seconds(0));
  EXPECT_EQ(estimator.targetBitrateBps(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, BadReportTest,
                         ::testing::Values(BadReport{"nan", std::numeric_limits<double>::quiet_NaN()},
                                           BadReport{"infinite", std::numeric_limits<double>::infinity()},
                                           BadReport{"negative", -3.0}, BadReport{"above_one", 7.0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
