#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "api/stats/rtc_stats_report.h"
#include "api/stats/rtcstats_objects.h"

namespace webrtc {
namespace {

const Timestamp kTime = Timestamp::Micros(1'700'000'000'000'000);

TEST(RTCStatsObjectsTest, EveryTypeCarriesItsW3CTypeTextAndCopiesItsClass) {
  std::vector<std::unique_ptr<RTCStats>> objects;
  objects.push_back(std::make_unique<RTCCertificateStats>("a", kTime));
  objects.push_back(std::make_unique<RTCCodecStats>("b", kTime));
  objects.push_back(std::make_unique<RTCDataChannelStats>("c", kTime));
  objects.push_back(std::make_unique<RTCIceCandidatePairStats>("d", kTime));
  objects.push_back(std::make_unique<RTCLocalIceCandidateStats>("e", kTime));
  objects.push_back(std::make_unique<RTCRemoteIceCandidateStats>("f", kTime));
  objects.push_back(std::make_unique<RTCMediaStreamTrackStats>("g", kTime));
  objects.push_back(std::make_unique<RTCPeerConnectionStats>("h", kTime));
  objects.push_back(std::make_unique<RTCInboundRtpStreamStats>("i", kTime));
  objects.push_back(std::make_unique<RTCOutboundRtpStreamStats>("j", kTime));
  objects.push_back(std::make_unique<RTCRemoteInboundRtpStreamStats>("k", kTime));
  objects.push_back(std::make_unique<RTCRemoteOutboundRtpStreamStats>("l", kTime));
  objects.push_back(std::make_unique<RTCAudioSourceStats>("m", kTime));
  objects.push_back(std::make_unique<RTCVideoSourceStats>("n", kTime));
  objects.push_back(std::make_unique<RTCTransportStats>("o", kTime));
  const std::vector<std::string> expected = {
      "certificate", "codec",       "data-channel",       "candidate-pair",      "local-candidate",
      "remote-candidate", "track",  "peer-connection",    "inbound-rtp",         "outbound-rtp",
      "remote-inbound-rtp", "remote-outbound-rtp", "media-source", "media-source", "transport"};
  ASSERT_EQ(objects.size(), expected.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(objects[i]->type(), expected[i]);
    const std::unique_ptr<RTCStats> copy = objects[i]->copy();
    EXPECT_EQ(copy->type(), expected[i]);
    EXPECT_EQ(copy->id(), objects[i]->id());
    EXPECT_EQ(copy->timestamp_us(), kTime.us());
    EXPECT_EQ(typeid(*copy), typeid(*objects[i]));
  }
}

TEST(RTCStatsObjectsTest, MembersStartUndefinedAndCopiesKeepValues) {
  RTCIceCandidatePairStats pair("pair", kTime);
  EXPECT_FALSE(pair.current_round_trip_time.is_defined());
  EXPECT_FALSE(pair.nominated.has_value());
  EXPECT_EQ(pair.bytes_sent.value_or(7), 7u);
  pair.current_round_trip_time = 0.25;
  pair.state = "succeeded";
  const std::unique_ptr<RTCStats> copy = pair.copy();
  const auto& copied = copy->cast_to<RTCIceCandidatePairStats>();
  EXPECT_EQ(*copied.current_round_trip_time, 0.25);
  EXPECT_EQ(*copied.state, "succeeded");
  EXPECT_FALSE(copied.bytes_sent.is_defined());

  RTCOutboundRtpStreamStats outbound("out", kTime);
  outbound.quality_limitation_durations = std::map<std::string, double>{{"none", 1.5}};
  EXPECT_EQ(outbound.quality_limitation_durations->at("none"), 1.5);

  // The kind of a candidate follows from its class.
  EXPECT_EQ(*RTCLocalIceCandidateStats("l", kTime).is_remote, false);
  EXPECT_EQ(*RTCRemoteIceCandidateStats("r", kTime).is_remote, true);
}

TEST(RTCStatsObjectsTest, AudioAndVideoSourcesShareATypeTextButNotAClass) {
  auto report = RTCStatsReport::Create(kTime);
  auto audio = std::make_unique<RTCAudioSourceStats>("SA", kTime);
  audio->audio_level = 0.5;
  auto video = std::make_unique<RTCVideoSourceStats>("SV", kTime);
  video->width = 640u;
  report->AddStats(std::move(audio));
  report->AddStats(std::move(video));

  EXPECT_EQ(report->GetStatsOfType<RTCMediaSourceStats>().size(), 2u);
  ASSERT_EQ(report->GetStatsOfType<RTCAudioSourceStats>().size(), 1u);
  ASSERT_EQ(report->GetStatsOfType<RTCVideoSourceStats>().size(), 1u);
  EXPECT_EQ(*report->GetStatsOfType<RTCAudioSourceStats>()[0]->kind, "audio");
  EXPECT_EQ(*report->GetStatsOfType<RTCVideoSourceStats>()[0]->width, 640u);
  EXPECT_EQ(report->GetAs<RTCVideoSourceStats>("SA"), nullptr);
  EXPECT_NE(report->GetAs<RTCMediaSourceStats>("SA"), nullptr);
  // The copy of a report keeps each object's class.
  auto copy = report->Copy();
  EXPECT_NE(copy->GetAs<RTCAudioSourceStats>("SA"), nullptr);
  EXPECT_NE(copy->GetAs<RTCVideoSourceStats>("SV"), nullptr);
}

TEST(RTCStatsObjectsTest, ReportIteratesInIdOrderAndFindsByIdAndType) {
  auto report = RTCStatsReport::Create(kTime);
  report->AddStats(std::make_unique<RTCTransportStats>("T", kTime));
  report->AddStats(std::make_unique<RTCIceCandidatePairStats>("CP", kTime));
  report->AddStats(std::make_unique<RTCInboundRtpStreamStats>("IT", kTime));
  report->AddStats(std::make_unique<RTCInboundRtpStreamStats>("IA", kTime));
  std::vector<std::string> ids;
  for (const RTCStats& stats : *report) ids.push_back(stats.id());
  EXPECT_EQ(ids, (std::vector<std::string>{"CP", "IA", "IT", "T"}));
  EXPECT_EQ(report->GetStatsOfType<RTCInboundRtpStreamStats>().size(), 2u);
  EXPECT_EQ(report->Get("T")->type(), std::string("transport"));
  EXPECT_EQ(report->Get("missing"), nullptr);
  EXPECT_EQ(report->GetAs<RTCTransportStats>("CP"), nullptr);
}

}  // namespace
}  // namespace webrtc
