#include "vadiz/adaptation/video_adaptation_controller.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recording_callback.h"
#include "stats_feed.h"
#include "test_support/log_capture.h"

namespace vadiz::adaptation {
namespace {

using adaptation_test::Calls;
using adaptation_test::RecordingCallback;
using adaptation_test::StatsFeed;
using adaptation_test::take;
using webrtc::ScalabilityMode;
using webrtc::SdpVideoFormat;
using webrtc::Timestamp;

SdpVideoFormat h264(const char* packetization = "1") {
  return SdpVideoFormat("H264", {{"level-asymmetry-allowed", "1"},
                                 {"packetization-mode", packetization},
                                 {"profile-level-id", "42e01f"}});
}
SdpVideoFormat vp8() {
  return SdpVideoFormat("VP8", {}, {ScalabilityMode::kL1T1, ScalabilityMode::kL1T2, ScalabilityMode::kL1T3});
}
SdpVideoFormat vp9() { return SdpVideoFormat("VP9", {{"profile-id", "0"}}, {ScalabilityMode::kL1T1}); }

// Bad at 300 ms or 10% loss, good up to 150 ms and 2%.
VideoAdaptationConfig adaptationConfig() {
  VideoAdaptationConfig config;
  config.enable_switch_to_vpx = true;
  config.scalability_mode = VideoScalabilityMode::L1T3;
  config.bad_network = {300, 10};
  config.good_network = {150, 2};
  return config;
}

// Long enough for the time jumps of the tests that use it: the link state
// keeps differencing loss across them.
constexpr std::int32_t kLongWindowSec = 3600;

// Bad and good thresholds equal: whatever is not bad is good.
VideoAdaptationConfig noIntermediateConfig() {
  VideoAdaptationConfig config = adaptationConfig();
  config.good_network = config.bad_network;
  config.adaptation_switch_on_delay_sec = kLongWindowSec;
  return config;
}

std::optional<std::string> pendingSwitch(VideoAdaptationController& controller) {
  const auto format = controller.provideEncoder();
  return format ? std::optional<std::string>(format->name) : std::nullopt;
}

class VideoAdaptationControllerTest : public ::testing::Test {
protected:
  // In the session's order: configured and enabled with the peer connection,
  // then the encoder selector reports its formats.
  void start(const VideoAdaptationConfig& config = adaptationConfig(),
             const std::vector<SdpVideoFormat>& formats = {h264(), vp9(), vp8()}) {
    controller.configure(config);
    controller.setEnabled(true);
    controller.chooseBadNetworkEncoder(formats);
    feed.restart(config.adaptation_switch_on_delay_sec.value_or(5));
  }

  test_support::LogCapture log;
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
  VideoAdaptationController controller{std::make_unique<RecordingCallback>(calls)};
  StatsFeed feed;
};

struct ClassificationCase {
  const char* name;
  NetworkThresholds bad;
  NetworkThresholds good;
  double rttMs;
  double lossPercent;
  NetworkQuality quality;
  Calls calls;
  std::optional<std::string> encoderSwitch;
};

TEST(VideoAdaptationClassificationTest, OneReportAfterAQuietStart) {
  const NetworkThresholds bad{300, 10};
  const NetworkThresholds good{150, 2};
  const ClassificationCase cases[] = {
      {"good values change nothing", bad, good, 100, 0, NetworkQuality::GOOD, {}, std::nullopt},
      {"only the loss is bad", bad, good, 250, 12, NetworkQuality::BAD, {"limits 479700 640"}, "VP8"},
      {"loss exactly at the bad threshold", bad, good, 0, 10, NetworkQuality::BAD, {"limits 479700 640"}, "VP8"},
      {"rtt at the bad threshold", bad, good, 300, 0, NetworkQuality::WORST, {"limits 119925 320"}, "VP8"},
      {"rtt and loss bad", bad, good, 420, 15, NetworkQuality::WORST, {"limits 119925 320"}, "VP8"},
      {"exactly the good thresholds", bad, good, 150, 2, NetworkQuality::GOOD, {}, std::nullopt},
      {"rtt above good", bad, good, 151, 0, NetworkQuality::INTERMEDIATE, {}, std::nullopt},
      {"loss above good", bad, good, 100, 3, NetworkQuality::INTERMEDIATE, {}, std::nullopt},
      {"just below bad", bad, good, 299, 9, NetworkQuality::INTERMEDIATE, {}, std::nullopt},
      {"good thresholds above bad: not bad is good", bad, {400, 20}, 299, 9, NetworkQuality::GOOD, {}, std::nullopt},
      {"good thresholds above bad: bad still bad", bad, {400, 20}, 350, 0, NetworkQuality::WORST,
       {"limits 119925 320"}, "VP8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<Calls>();
    VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
    VideoAdaptationConfig config = adaptationConfig();
    config.bad_network = c.bad;
    config.good_network = c.good;
    controller.configure(config);
    controller.setEnabled(true);
    controller.chooseBadNetworkEncoder({h264(), vp8()});
    StatsFeed feed;

    controller.onOutboundStats(feed.raw(std::nullopt, 0));  // nothing measured yet: counts as 0 ms, 0%
    controller.onOutboundStats(feed.averages(c.rttMs, c.lossPercent));

    EXPECT_EQ(controller.networkQuality(), c.quality);
    EXPECT_EQ(controller.isAdaptationActive(), c.quality != NetworkQuality::GOOD);
    EXPECT_EQ(*calls, c.calls);
    EXPECT_EQ(pendingSwitch(controller), c.encoderSwitch);
  }
}

TEST_F(VideoAdaptationControllerTest, GoodThenRisingLossThenHighRttThenRecovery) {
  VideoAdaptationConfig config = adaptationConfig();
  config.adaptation_switch_on_delay_sec = 60;
  start(config);
  controller.updateCurrentEncoder(h264());

  // The first report after WebRTC named its H.264 encoder clears any mode.
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  EXPECT_EQ(take(calls), (Calls{"scalability UNKNOWN"}));
  controller.onOutboundStats(feed.averages(100, 0));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  // Loss rises.
  controller.onOutboundStats(feed.averages(100, 5));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::INTERMEDIATE);
  EXPECT_EQ(take(calls), Calls{});
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  controller.onOutboundStats(feed.averages(100, 12));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::BAD);
  EXPECT_EQ(take(calls), (Calls{"limits 479700 640"}));
  EXPECT_EQ(pendingSwitch(controller), "VP8");
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);  // handed out once
  controller.updateCurrentEncoder(vp8());

  // The round trip grows too; VP8 already runs, so no second switch.
  const Timestamp lastBad = feed.next();
  controller.onOutboundStats(feed.averages(400, 12));
  EXPECT_TRUE(log.contains(spdlog::level::info,
                           "Video adaptation controller has got outbound stats: rtt=400ms, loss=12%"));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::WORST);
  EXPECT_EQ(take(calls), (Calls{"scalability L1T3", "limits 119925 320"}));
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  // Recovery: through the intermediate band, then good values; GOOD only
  // returns more than 30 s after the last bad report.
  controller.onOutboundStats(feed.averages(280, 8.4));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::INTERMEDIATE);
  controller.onOutboundStats(feed.averages(196, 5.88));
  controller.onOutboundStats(feed.averages(140, 4.2));
  controller.onOutboundStats(feed.averages(100, 2.94));
  controller.onOutboundStats(feed.averages(100, 2.06));  // good values, 5 s after the last bad
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::INTERMEDIATE);
  feed.at(lastBad + webrtc::TimeDelta::Seconds(30));
  controller.onOutboundStats(feed.averages(100, 1.5));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::INTERMEDIATE);
  EXPECT_EQ(take(calls), Calls{});
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  feed.at(lastBad + webrtc::TimeDelta::Millis(30'500));  // rounds to 31 s
  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_TRUE(log.contains(spdlog::level::info, "Video adaptation controller is going to change network quality to: GOOD"));
  EXPECT_EQ(take(calls), (Calls{"reset"}));
  const auto back = controller.provideEncoder();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, h264());
  controller.updateCurrentEncoder(h264());

  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(take(calls), (Calls{"scalability UNKNOWN"}));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
}

TEST_F(VideoAdaptationControllerTest, SwitchOffDelayCountsWholeSecondsSinceTheLastBadReport) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> switchOffDelaySec;
    std::int64_t goodAfterMs;
    NetworkQuality quality;
  };
  const Case cases[] = {
      {"30 s keeps BAD", std::nullopt, 30'000, NetworkQuality::BAD},
      {"30.499 s rounds to 30", std::nullopt, 30'499, NetworkQuality::BAD},
      {"30.5 s rounds to 31", std::nullopt, 30'500, NetworkQuality::GOOD},
      {"configured 10 s: 10.4 s keeps BAD", 10, 10'400, NetworkQuality::BAD},
      {"configured 10 s: 11 s restores GOOD", 10, 11'000, NetworkQuality::GOOD},
      {"configured 0 s: 1 s restores GOOD", 0, 1'000, NetworkQuality::GOOD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<Calls>();
    VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
    VideoAdaptationConfig config = noIntermediateConfig();
    config.adaptation_switch_off_delay_sec = c.switchOffDelaySec;
    controller.configure(config);
    controller.setEnabled(true);
    controller.chooseBadNetworkEncoder({h264(), vp8()});
    StatsFeed feed(kLongWindowSec);

    controller.onOutboundStats(feed.raw(std::nullopt, 0));
    const Timestamp bad = feed.next();
    controller.onOutboundStats(feed.averages(0, 12));
    ASSERT_EQ(controller.networkQuality(), NetworkQuality::BAD);
    feed.at(bad + webrtc::TimeDelta::Millis(c.goodAfterMs));
    controller.onOutboundStats(feed.averages(0, 8.4));  // below the threshold: good here

    EXPECT_EQ(controller.networkQuality(), c.quality);
    EXPECT_EQ(calls->back(), c.quality == NetworkQuality::GOOD ? "reset" : "limits 479700 640");
  }
}

TEST_F(VideoAdaptationControllerTest, UnchangedBadReportsRestartTheSwitchOffDelay) {
  start(noIntermediateConfig());
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  controller.onOutboundStats(feed.averages(0, 12));
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::BAD);

  feed.at(Timestamp::Seconds(20));
  controller.onOutboundStats(feed.hold());  // still bad: no change, but a new last bad time
  EXPECT_EQ(take(calls), (Calls{"limits 479700 640"}));

  feed.at(Timestamp::Seconds(40));
  controller.onOutboundStats(feed.averages(0, 8.4));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::BAD);
  feed.at(Timestamp::Seconds(51));
  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_EQ(take(calls), (Calls{"reset"}));
}

TEST_F(VideoAdaptationControllerTest, ReportAtAnInfiniteTimeIsLongAfterTheLastBadOne) {
  start(noIntermediateConfig());
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  controller.onOutboundStats(feed.averages(0, 12));
  controller.onOutboundStats(feed.averages(0, 8.4));  // good, but too soon
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::BAD);
  feed.at(Timestamp::PlusInfinity());
  controller.onOutboundStats(feed.averages(0, 5.88));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
}

TEST_F(VideoAdaptationControllerTest, BadNetworkEncoderIsTheFirstVp8ElseTheFirstVp9) {
  struct Case {
    const char* name;
    std::vector<SdpVideoFormat> formats;
    std::optional<SdpVideoFormat> chosen;
  };
  const SdpVideoFormat vp9Profile2("VP9", {{"profile-id", "2"}});
  const Case cases[] = {
      {"VP8 over VP9", {h264(), vp9(), vp8()}, vp8()},
      {"VP9 without VP8", {h264(), vp9()}, vp9()},
      {"the first VP9", {h264(), vp9Profile2, vp9()}, vp9Profile2},
      {"names match exactly", {h264(), SdpVideoFormat("vp8"), vp9()}, vp9()},
      {"none", {h264()}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::LogCapture caseLog;
    auto calls = std::make_shared<Calls>();
    VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
    VideoAdaptationConfig config = adaptationConfig();
    config.scalability_mode.reset();
    controller.configure(config);
    controller.setEnabled(true);
    controller.chooseBadNetworkEncoder(c.formats);
    EXPECT_EQ(controller.isConfigured(), c.chosen.has_value());

    StatsFeed feed;
    controller.onOutboundStats(feed.averages(400, 0));
    if (c.chosen) {
      EXPECT_TRUE(caseLog.contains(spdlog::level::info, "Video adaptation controller will use " +
                                                            c.chosen->ToString() + " for bad network mode"));
      EXPECT_EQ(controller.networkQuality(), NetworkQuality::WORST);
      EXPECT_EQ(controller.provideEncoder(), c.chosen);
    } else {
      // Switching is on but there is nothing to switch to: never ready.
      EXPECT_TRUE(caseLog.contains(spdlog::level::err,
                                   "Video adaptation controller has no VP8/VP9 encoder for bad network mode"));
      EXPECT_TRUE(caseLog.contains(spdlog::level::warn, "Video adaptation controller has not been configured."));
      EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
      EXPECT_EQ(*calls, Calls{});
    }
  }
}

TEST_F(VideoAdaptationControllerTest, SwitchFlagGatesReadinessAndSwitchesDifferently) {
  struct Case {
    const char* name;
    std::optional<bool> switchToVpx;
    std::vector<SdpVideoFormat> formats;
    bool ready;
    std::optional<std::string> encoderSwitch;
  };
  const Case cases[] = {
      {"on, with VP8", true, {h264(), vp8()}, true, "VP8"},
      {"on, without VP8/VP9", true, {h264()}, false, std::nullopt},
      {"absent: must have VP8/VP9 to be ready", std::nullopt, {h264()}, false, std::nullopt},
      {"absent: ready, but no switch", std::nullopt, {h264(), vp8()}, true, std::nullopt},
      {"off: only limits, even without VP8/VP9", false, {h264()}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<Calls>();
    VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
    VideoAdaptationConfig config = adaptationConfig();
    config.enable_switch_to_vpx = c.switchToVpx;
    controller.configure(config);
    controller.setEnabled(true);
    controller.chooseBadNetworkEncoder(c.formats);
    StatsFeed feed;
    controller.onOutboundStats(feed.averages(400, 0));

    EXPECT_EQ(controller.isConfigured(), c.ready);
    EXPECT_EQ(*calls, c.ready ? Calls{"limits 119925 320"} : Calls{});
    EXPECT_EQ(pendingSwitch(controller), c.encoderSwitch);
  }
}

TEST_F(VideoAdaptationControllerTest, DefaultEncoderIsOnlyEverTheFirstH264) {
  start(noIntermediateConfig());
  // WebRTC starts on VP8: there is no default to return to.
  controller.updateCurrentEncoder(vp8());
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  controller.onOutboundStats(feed.averages(0, 12));
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::BAD);
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);  // already on VP8
  feed.at(Timestamp::Seconds(60));
  controller.onOutboundStats(feed.averages(0, 8.4));
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  // The first H.264 reported stays the default; later ones do not replace it.
  controller.updateCurrentEncoder(h264("1"));
  controller.updateCurrentEncoder(vp8());
  controller.updateCurrentEncoder(h264("0"));
  EXPECT_EQ(log.count("Video adaptation controller updates default encoder to: " + h264("1").ToString()), 1U);
  feed.at(Timestamp::Seconds(61));
  controller.onOutboundStats(feed.averages(0, 12));  // BAD: switch to VP8
  EXPECT_EQ(pendingSwitch(controller), "VP8");
  controller.updateCurrentEncoder(vp8());
  feed.at(Timestamp::Seconds(100));
  controller.onOutboundStats(feed.averages(0, 8.4));  // GOOD: back to the default
  EXPECT_EQ(controller.provideEncoder(), h264("1"));
}

TEST_F(VideoAdaptationControllerTest, SameCodecNameWithOtherParametersIsNoChange) {
  start();
  controller.updateCurrentEncoder(h264("1"));
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  EXPECT_EQ(take(calls), (Calls{"scalability UNKNOWN"}));

  controller.updateCurrentEncoder(h264("0"));
  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(take(calls), Calls{});
  EXPECT_EQ(log.count("Video adaptation controller updates current encoder to: " + h264("1").ToString()), 1U);
  EXPECT_EQ(log.count("Video adaptation controller updates current encoder to: " + h264("0").ToString()), 0U);
}

TEST_F(VideoAdaptationControllerTest, ReconfiguringForgetsTheEncoderInUse) {
  start();
  controller.updateCurrentEncoder(vp8());
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  EXPECT_EQ(take(calls), Calls{});  // VP8 runs, but no mode is pending for it
  controller.onOutboundStats(feed.averages(0, 12));
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::BAD);
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);

  controller.configure(adaptationConfig());
  feed.restart(5);
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::BAD);  // the quality stays
  controller.onOutboundStats(feed.averages(400, 0));  // a fresh link state
  ASSERT_EQ(controller.networkQuality(), NetworkQuality::WORST);
  EXPECT_EQ(pendingSwitch(controller), "VP8");
  controller.updateCurrentEncoder(vp8());
  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(take(calls), (Calls{"limits 479700 640", "limits 119925 320", "scalability L1T3"}));
}

TEST_F(VideoAdaptationControllerTest, UnsupportedScalabilityModeIsOnlyWarnedAbout) {
  VideoAdaptationConfig config = adaptationConfig();
  config.scalability_mode = VideoScalabilityMode::L1T2;
  start(config, {h264(), vp9(), SdpVideoFormat("VP8")});
  EXPECT_TRUE(log.contains(spdlog::level::warn,
                           "Video adaptation controller: encoder VP8 does not support scalability mode L1T2"));

  controller.onOutboundStats(feed.averages(400, 0));
  EXPECT_EQ(pendingSwitch(controller), "VP8");
  controller.updateCurrentEncoder(SdpVideoFormat("VP8"));
  controller.onOutboundStats(feed.hold());
  EXPECT_EQ(take(calls), (Calls{"limits 119925 320", "scalability L1T2"}));
  EXPECT_TRUE(log.contains(spdlog::level::info,
                           "Video adaptation controller is applying encoder scalability mode: L1T2"));
}

TEST_F(VideoAdaptationControllerTest, IgnoresReportsSilentlyWhileDisabled) {
  controller.configure(adaptationConfig());
  controller.chooseBadNetworkEncoder({h264(), vp8()});
  controller.onOutboundStats(feed.averages(400, 0));
  controller.setEnabled(true);
  controller.setEnabled(false);
  controller.onOutboundStats(feed.hold());

  EXPECT_FALSE(controller.isEnabled());
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_EQ(*calls, Calls{});
  EXPECT_EQ(log.count("Video adaptation controller has been enabled"), 1U);
  EXPECT_EQ(log.count("Video adaptation controller has been disabled"), 1U);
  for (const auto& text : log.texts()) EXPECT_EQ(text.find("outbound stats"), std::string::npos) << text;
}

TEST_F(VideoAdaptationControllerTest, WarnsAndIgnoresReportsBeforeConfiguration) {
  controller.setEnabled(true);
  controller.chooseBadNetworkEncoder({h264(), vp8()});
  EXPECT_FALSE(controller.isConfigured());
  controller.onOutboundStats(feed.averages(400, 0));
  EXPECT_TRUE(log.contains(spdlog::level::warn, "Video adaptation controller has not been configured."));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  EXPECT_EQ(*calls, Calls{});
  EXPECT_EQ(pendingSwitch(controller), std::nullopt);
}

TEST_F(VideoAdaptationControllerTest, ConfigurationIsStoredWithItsDelaysAndLogged) {
  VideoAdaptationConfig config;
  config.bad_network = {300, 10};
  config.good_network = {150, 2};
  controller.configure(config);
  EXPECT_TRUE(log.contains(spdlog::level::info,
                           "Video adaptation controller config: "
                           R"({"adaptation_switch_on_delay_sec":5,"adaptation_switch_off_delay_sec":30,)"
                           R"("bad_network":{"rttMsec":300,"lossPercent":10},)"
                           R"("good_network":{"rttMsec":150,"lossPercent":2}})"));
  EXPECT_EQ(controller.worstNetFrameWidth(), 320);
  EXPECT_EQ(controller.badNetFrameWidth(), 640);

  config = adaptationConfig();
  config.adaptation_switch_on_delay_sec = 2;
  config.worst_net_frame_width = 160;
  config.bad_net_frame_width = 1280;
  controller.configure(config);
  EXPECT_TRUE(log.contains(spdlog::level::info,
                           "Video adaptation controller config: "
                           R"({"adaptation_switch_on_delay_sec":2,"adaptation_switch_off_delay_sec":30,)"
                           R"("enable_switch_to_vpx":true,"scalability_mode":"L1T3",)"
                           R"("bad_network":{"rttMsec":300,"lossPercent":10},)"
                           R"("good_network":{"rttMsec":150,"lossPercent":2},)"
                           R"("worst_net_frame_width":160,"bad_net_frame_width":1280})"));
  EXPECT_EQ(controller.worstNetFrameWidth(), 160);
  EXPECT_EQ(controller.badNetFrameWidth(), 1280);

  // The configured widths reach the limits.
  controller.setEnabled(true);
  controller.chooseBadNetworkEncoder({h264(), vp8()});
  controller.onOutboundStats(feed.raw(std::nullopt, 0));
  controller.onOutboundStats(feed.averages(0, 12));
  controller.onOutboundStats(feed.averages(400, 12));
  EXPECT_EQ(take(calls), (Calls{"limits 1918800 1280", "limits 29848 160"}));
}

TEST_F(VideoAdaptationControllerTest, ReportsWithoutMeasurementsCountAsZero) {
  start();
  controller.onOutboundStats(feed.silence());
  EXPECT_TRUE(log.contains(spdlog::level::info,
                           "Video adaptation controller has got outbound stats: rtt=0ms, loss=0%"));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
  controller.onOutboundStats(nullptr);  // nothing delivered: nothing to do
  EXPECT_EQ(*calls, Calls{});
}

TEST(VideoAdaptationControllerLimitsTest, BitrateFollowsTheFrameArea) {
  struct Case {
    std::int32_t width;
    std::int32_t maxBitrate;
  };
  const Case cases[] = {
      {640, 479700},
      {320, 119925},
      {1280, 1918800},
      {100, 11193},  // 100 x 56 / 256 = 21 (truncated), x 533
      {0, 0},
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},  // saturates
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const VideoLimits limits = VideoAdaptationController::limitsForWidth(c.width);
    EXPECT_EQ(limits.maxDimension, c.width);
    EXPECT_EQ(limits.maxBitrate, c.maxBitrate);
  }
}

TEST(VideoAdaptationControllerNullCallbackTest, IsReportedAndChangesNothingElse) {
  test_support::LogCapture log;
  VideoAdaptationController controller(nullptr);
  bool reported = false;
  for (const auto& line : log.lines()) {
    reported = reported || (line.level == spdlog::level::critical &&
                            line.text.find("(m_callback.get() != nullptr)") != std::string::npos &&
                            line.text.find("in function 'VideoAdaptationController'") != std::string::npos);
  }
  EXPECT_TRUE(reported);

  controller.configure(adaptationConfig());
  controller.setEnabled(true);
  controller.chooseBadNetworkEncoder({h264(), vp8()});
  controller.updateCurrentEncoder(h264());
  StatsFeed feed;
  controller.onOutboundStats(feed.averages(400, 0));
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::WORST);
  EXPECT_EQ(pendingSwitch(controller), "VP8");
}

TEST(NetworkQualityTest, TextForms) {
  EXPECT_EQ(toString(NetworkQuality::WORST), "WORST");
  EXPECT_EQ(toString(NetworkQuality::BAD), "BAD");
  EXPECT_EQ(toString(NetworkQuality::INTERMEDIATE), "INTERMEDIATE");
  EXPECT_EQ(toString(NetworkQuality::GOOD), "GOOD");
  EXPECT_EQ(toString(static_cast<NetworkQuality>(7)), "");
  EXPECT_EQ(meta::enumToText(VideoScalabilityMode::L1T2), "L1T2");
  EXPECT_EQ(meta::enumToText(VideoScalabilityMode::UNKNOWN), "UNKNOWN");
  EXPECT_EQ(meta::enumToText(static_cast<VideoScalabilityMode>(9)), "UNKNOWN");
}

}  // namespace
}  // namespace vadiz::adaptation
