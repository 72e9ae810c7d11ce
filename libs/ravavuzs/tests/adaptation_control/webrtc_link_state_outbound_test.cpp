#include "vadiz/webrtc_link_state_outbound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "api/stats/rtcstats_objects.h"
#include "std_utils/stats/exp_moving_average_tracker.h"
#include "test_support/log_capture.h"

namespace vadiz {
namespace {

using webrtc::Timestamp;

constexpr std::int64_t kSecond = 1'000'000;

// One report of what a video (or audio) sender and its remote receiver say.
struct Side {
  std::string kind = "video";
  std::optional<std::uint64_t> packetsSent = std::nullopt;
  std::optional<std::int32_t> packetsLost = std::nullopt;
  std::vector<double> rttSec = {};  // one remote-inbound object per value; none: one without rtt
};

rtc::scoped_refptr<const webrtc::RTCStatsReport> report(std::int64_t timeUs, const Side& side) {
  const Timestamp time = Timestamp::Micros(timeUs);
  auto report = webrtc::RTCStatsReport::Create(time);
  auto outbound = std::make_unique<webrtc::RTCOutboundRtpStreamStats>("OT-" + side.kind, time);
  outbound->kind = side.kind;
  if (side.packetsSent) outbound->packets_sent = *side.packetsSent;
  report->AddStats(std::move(outbound));
  const std::size_t remotes = std::max<std::size_t>(side.rttSec.size(), 1);
  for (std::size_t i = 0; i < remotes; ++i) {
    auto remote = std::make_unique<webrtc::RTCRemoteInboundRtpStreamStats>("RI-" + side.kind + std::to_string(i), time);
    remote->kind = side.kind;
    if (i < side.rttSec.size()) remote->round_trip_time = side.rttSec[i];
    if (i == 0 && side.packetsLost) remote->packets_lost = *side.packetsLost;
    report->AddStats(std::move(remote));
  }
  return report;
}

LinkRttStats rttOf(const WebRTCLinkStateOutbound& link) {
  LinkRttStats stats;
  link.fillStats(stats);
  return stats;
}

LinkPacketLossStats lossOf(const WebRTCLinkStateOutbound& link) {
  LinkPacketLossStats stats;
  link.fillStats(stats);
  return stats;
}

TEST(WebRTCLinkStateOutboundTest, RoundTripTimeIsAveragedOverTheRemoteReportsOfOneReport) {
  WebRTCLinkStateOutbound link(10, LinkMediaKind::VIDEO);
  EXPECT_FALSE(rttOf(link).avg.has_value());
  link.update(report(0, {.rttSec = {0.1, 0.3}}));
  const LinkRttStats stats = rttOf(link);
  EXPECT_DOUBLE_EQ(*stats.cur, 200);
  EXPECT_DOUBLE_EQ(*stats.avg, 200);
  EXPECT_DOUBLE_EQ(*stats.min, 200);
  EXPECT_DOUBLE_EQ(*stats.max, 200);
}

TEST(WebRTCLinkStateOutboundTest, RoundTripTimeIsSmoothedWithWeightPointThree) {
  WebRTCLinkStateOutbound link(10, LinkMediaKind::VIDEO);
  link.update(report(1 * kSecond, {.rttSec = {0.010}}));
  link.update(report(2 * kSecond, {.rttSec = {0.020}}));
  EXPECT_DOUBLE_EQ(*rttOf(link).avg, 13);
  EXPECT_DOUBLE_EQ(*rttOf(link).cur, 20);

  // A report that does not move the clock forward adds nothing.
  link.update(report(2 * kSecond, {.rttSec = {0.500}}));
  EXPECT_DOUBLE_EQ(*rttOf(link).avg, 13);
  // Nor does a value that is not a number.
  link.update(report(3 * kSecond, {.rttSec = {std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_DOUBLE_EQ(*rttOf(link).avg, 13);
}

TEST(WebRTCLinkStateOutboundTest, ExtremesCoverTheWindowInclusive) {
  WebRTCLinkStateOutbound link(10, LinkMediaKind::VIDEO);
  link.update(report(0, {.rttSec = {0.100}}));
  link.update(report(10 * kSecond, {.rttSec = {0.300}}));
  EXPECT_DOUBLE_EQ(*rttOf(link).min, 100);  // exactly one window old: kept
  link.update(report(10 * kSecond + 1, {.rttSec = {0.200}}));
  EXPECT_DOUBLE_EQ(*rttOf(link).min, 200);
  EXPECT_DOUBLE_EQ(*rttOf(link).max, 300);
}

TEST(WebRTCLinkStateOutboundTest, LossIsRemoteLossesOverPacketsSentBetweenReports) {
  struct Case {
    const char* name;
    std::uint64_t sentBefore, sentAfter;
    std::int32_t lostBefore, lostAfter;
    float loss;
  };
  const Case cases[] = {
      {"10 of 100", 100, 200, 0, 10, 0.1F},
      {"more lost than sent", 100, 110, 0, 50, 1.0F},
      {"lost count falling", 100, 200, 20, 10, 0.0F},
      {"nothing sent", 100, 100, 0, 5, 0.0F},
      {"sent count falling (restarted stream)", 500, 100, 0, 5, 0.0F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WebRTCLinkStateOutbound link(10, LinkMediaKind::VIDEO);
    link.update(report(1 * kSecond, {.packetsSent = c.sentBefore, .packetsLost = c.lostBefore}));
    EXPECT_FLOAT_EQ(*lossOf(link).cur, 0);  // one report measures nothing yet
    link.update(report(2 * kSecond, {.packetsSent = c.sentAfter, .packetsLost = c.lostAfter}));
    const LinkPacketLossStats stats = lossOf(link);
    EXPECT_FLOAT_EQ(*stats.cur, c.loss);
    EXPECT_FLOAT_EQ(*stats.avg, 0.3F * c.loss);  // after the first interval's 0
    EXPECT_FLOAT_EQ(*stats.max, c.loss);
  }
}

TEST(WebRTCLinkStateOutboundTest, LossKeepsTheLastFractionWhenThePreviousReportLeftTheWindow) {
  WebRTCLinkStateOutbound link(5, LinkMediaKind::VIDEO);
  link.update(report(1 * kSecond, {.packetsSent = 100, .packetsLost = 0}));
  link.update(report(2 * kSecond, {.packetsSent = 200, .packetsLost = 20}));
  link.update(report(20 * kSecond, {.packetsSent = 300, .packetsLost = 20}));
  EXPECT_FLOAT_EQ(*lossOf(link).cur, 0.2F);
}

TEST(WebRTCLinkStateOutboundTest, ReportWithoutItsKindStartsOver) {
  test_support::LogCapture log;
  WebRTCLinkStateOutbound link(10, LinkMediaKind::VIDEO);
  link.update(report(1 * kSecond, {.packetsSent = 100, .packetsLost = 0, .rttSec = {0.1}}));
  link.update(report(2 * kSecond, {.packetsSent = 200, .packetsLost = 30, .rttSec = {0.1}}));
  ASSERT_GT(*lossOf(link).avg, 0);

  link.update(report(3 * kSecond, {.kind = "audio", .packetsSent = 1000, .packetsLost = 0, .rttSec = {0.05}}));
  EXPECT_TRUE(log.contains(spdlog::level::debug,
                           "Resetting statistics collector for video stream because no active streams found"));
  const LinkRttStats rtt = rttOf(link);
  EXPECT_FALSE(rtt.cur || rtt.min || rtt.max || rtt.avg);
  // The loss history restarts with one zero sample at the report's time.
  const LinkPacketLossStats loss = lossOf(link);
  EXPECT_FLOAT_EQ(*loss.cur, 0);
  EXPECT_FLOAT_EQ(*loss.min, 0);
  EXPECT_FLOAT_EQ(*loss.max, 0);
  EXPECT_FLOAT_EQ(*loss.avg, 0);

  // An empty report does the same, and the kind text shows in the log.
  WebRTCLinkStateOutbound audio(10, LinkMediaKind::AUDIO);
  audio.update(webrtc::RTCStatsReport::Create(Timestamp::Seconds(1)));
  EXPECT_TRUE(log.contains(spdlog::level::debug,
                           "Resetting statistics collector for audio stream because no active streams found"));
  EXPECT_STREQ(toString(static_cast<LinkMediaKind>(5)), "none");
  audio.update(nullptr);  // nothing delivered: nothing happens
}

TEST(ExpMovingAverageTrackerTest, FirstSampleIsTakenThenWeighted) {
  std_utils::ExpMovingAverageTracker<double> average(0.3);
  EXPECT_FALSE(average.average().has_value());
  average.add(10);
  EXPECT_DOUBLE_EQ(*average.average(), 10);
  average.add(20);
  EXPECT_DOUBLE_EQ(*average.average(), 13);
  average.reset();
  EXPECT_FALSE(average.average().has_value());
}

TEST(ExpMovingAverageTrackerTest, WeightOutsideTheRangeIsReportedAndClamped) {
  test_support::LogCapture log;
  std_utils::ExpMovingAverageTracker<float> average(1.5F);
  std::size_t reports = 0;
  for (const auto& line : log.lines()) {
    if (line.level == spdlog::level::critical &&
        line.text.find("\"Weight should be in a range (0,1)\" ((w >= X{0}) && (w <= X{1}))") != std::string::npos) {
      ++reports;
    }
  }
  EXPECT_EQ(reports, 1U);
  average.add(10);
  average.add(20);
  EXPECT_FLOAT_EQ(*average.average(), 20);  // weight 1: only the newest counts
}

}  // namespace
}  // namespace vadiz
