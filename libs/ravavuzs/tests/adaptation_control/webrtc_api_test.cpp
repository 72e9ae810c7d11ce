// Our own share of the WebRTC API that the video adaptation relies on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "api/stats/rtcstats_objects.h"
#include "api/units/timestamp.h"
#include "api/video_codecs/scalability_mode.h"
#include "api/video_codecs/sdp_video_format.h"

namespace {

using webrtc::ScalabilityMode;
using webrtc::SdpVideoFormat;
using webrtc::TimeDelta;
using webrtc::Timestamp;

TEST(SdpVideoFormatTest, SameCodecComparesNameAndProfile) {
  struct Case {
    const char* name;
    SdpVideoFormat a;
    SdpVideoFormat b;
    bool same;
  };
  const Case cases[] = {
      {"names ignore case", SdpVideoFormat("vp8"), SdpVideoFormat("VP8"), true},
      {"different codecs", SdpVideoFormat("VP8"), SdpVideoFormat("VP9"), false},
      {"scalability modes do not matter", SdpVideoFormat("VP8", {}, {ScalabilityMode::kL1T3}), SdpVideoFormat("VP8"),
       true},
      {"VP9 default profile is 0", SdpVideoFormat("VP9"), SdpVideoFormat("VP9", {{"profile-id", "0"}}), true},
      {"VP9 profiles differ", SdpVideoFormat("VP9", {{"profile-id", "2"}}), SdpVideoFormat("VP9"), false},
      {"AV1 profiles differ", SdpVideoFormat("AV1", {{"profile", "1"}}), SdpVideoFormat("AV1"), false},
      {"H264 constrained baseline both ways", SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}}),
       SdpVideoFormat("H264", {{"profile-level-id", "4de01f"}}), true},
      {"H264 default is constrained baseline", SdpVideoFormat("H264"),
       SdpVideoFormat("H264", {{"profile-level-id", "42e034"}}), true},
      {"H264 baseline vs constrained baseline", SdpVideoFormat("H264", {{"profile-level-id", "42001f"}}),
       SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}}), false},
      {"H264 high vs constrained high", SdpVideoFormat("H264", {{"profile-level-id", "640c1f"}}),
       SdpVideoFormat("H264", {{"profile-level-id", "64001f"}}), false},
      {"H264 packetization modes differ",
       SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}, {"packetization-mode", "1"}}),
       SdpVideoFormat("H264", {{"profile-level-id", "42e01f"}}), false},
      {"H264 unreadable profile", SdpVideoFormat("H264", {{"profile-level-id", "zz"}}),
       SdpVideoFormat("H264", {{"profile-level-id", "zz"}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.IsSameCodec(c.b), c.same);
    EXPECT_EQ(c.b.IsSameCodec(c.a), c.same);
  }
}

TEST(SdpVideoFormatTest, EqualityAndText) {
  const SdpVideoFormat vp9("VP9", {{"profile-id", "0"}}, {ScalabilityMode::kL1T1, ScalabilityMode::kL3T3_KEY});
  EXPECT_EQ(vp9, vp9);
  EXPECT_NE(vp9, SdpVideoFormat("VP9", {{"profile-id", "0"}}));
  EXPECT_NE(SdpVideoFormat("vp9"), SdpVideoFormat("VP9"));
  EXPECT_EQ(vp9.ToString(), "Codec name: VP9, parameters: { profile-id=0 }, scalability modes: [ L1T1 L3T3_KEY ]");
  EXPECT_EQ(SdpVideoFormat("VP8").ToString(), "Codec name: VP8, parameters: { }");
}

TEST(ScalabilityModeTest, NamesRoundTrip) {
  for (std::size_t i = 0; i < webrtc::kScalabilityModeCount; ++i) {
    const auto mode = static_cast<ScalabilityMode>(i);
    EXPECT_EQ(webrtc::ScalabilityModeFromString(webrtc::ScalabilityModeToString(mode)), mode);
  }
  EXPECT_EQ(webrtc::ScalabilityModeToString(ScalabilityMode::kL1T3), "L1T3");
  EXPECT_EQ(webrtc::ScalabilityModeToString(ScalabilityMode::kL2T2_KEY_SHIFT), "L2T2_KEY_SHIFT");
  EXPECT_EQ(webrtc::ScalabilityModeToString(static_cast<ScalabilityMode>(200)), "");
  EXPECT_EQ(webrtc::ScalabilityModeFromString("l1t3"), std::nullopt);
}

TEST(RTCStatsReportTest, HoldsObjectsByIdInIdOrder) {
  auto report = webrtc::RTCStatsReport::Create(Timestamp::Micros(42));
  auto remote = std::make_unique<webrtc::RTCRemoteInboundRtpStreamStats>("B", Timestamp::Micros(40));
  remote->round_trip_time = 0.25;
  EXPECT_TRUE(report->AddStats(std::move(remote)));
  auto outbound = std::make_unique<webrtc::RTCOutboundRtpStreamStats>("A", Timestamp::Micros(41));
  outbound->packets_sent = 7;
  EXPECT_TRUE(report->AddStats(std::move(outbound)));
  EXPECT_FALSE(report->AddStats(std::make_unique<webrtc::RTCOutboundRtpStreamStats>("B", Timestamp::Micros(1))));
  EXPECT_FALSE(report->AddStats(nullptr));

  EXPECT_EQ(report->timestamp(), Timestamp::Micros(42));
  ASSERT_EQ(report->size(), 2U);
  std::vector<std::string> order;
  for (const webrtc::RTCStats& stats : *report) order.push_back(std::string(stats.id()) + ":" + stats.type());
  EXPECT_EQ(order, (std::vector<std::string>{"A:outbound-rtp", "B:remote-inbound-rtp"}));

  const auto* found = report->GetAs<webrtc::RTCRemoteInboundRtpStreamStats>("B");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->round_trip_time.ValueOrDefault(0), 0.25);
  EXPECT_FALSE(found->packets_lost.is_defined());
  EXPECT_EQ(report->GetAs<webrtc::RTCOutboundRtpStreamStats>("B"), nullptr);  // wrong type
  EXPECT_EQ(report->Get("C"), nullptr);
  EXPECT_EQ(report->GetStatsOfType<webrtc::RTCOutboundRtpStreamStats>().size(), 1U);

  // Copies are deep and independently counted.
  rtc::scoped_refptr<const webrtc::RTCStatsReport> copy = report->Copy();
  EXPECT_EQ(report->Take("A")->id(), "A");
  EXPECT_EQ(report->size(), 1U);
  EXPECT_EQ(copy->size(), 2U);
  EXPECT_TRUE(copy->HasOneRef());
  rtc::scoped_refptr<const webrtc::RTCStatsReport> second = copy;
  EXPECT_FALSE(copy->HasOneRef());
}

TEST(TimestampTest, DifferencesKeepInfinitiesAndSaturate) {
  EXPECT_EQ(Timestamp::Seconds(31) - Timestamp::Millis(500), TimeDelta::Micros(30'500'000));
  EXPECT_EQ((Timestamp::Seconds(31) - Timestamp::Millis(500)).seconds(), 31);  // halves round up
  EXPECT_EQ(Timestamp::PlusInfinity() - Timestamp::Seconds(5), TimeDelta::PlusInfinity());
  EXPECT_EQ(Timestamp::Seconds(5) - Timestamp::PlusInfinity(), TimeDelta::MinusInfinity());
  EXPECT_EQ(Timestamp::Micros(std::numeric_limits<int64_t>::max() - 1) - Timestamp::Micros(-5),
            TimeDelta::PlusInfinity());
  EXPECT_GT((Timestamp::PlusInfinity() - Timestamp::Zero()).seconds(), 1'000'000'000);
  EXPECT_EQ(Timestamp::Seconds(1) + TimeDelta::Millis(250), Timestamp::Micros(1'250'000));
  EXPECT_TRUE((Timestamp::Seconds(1) + TimeDelta::PlusInfinity()).IsPlusInfinity());
}

}  // namespace
