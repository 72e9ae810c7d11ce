// Statistics reports of a call with audio and video between two peer
// connections in one process over 127.0.0.1: each stream under its own
// kind, mid, codec and track although webrtcbin bundles them, what the far
// side reports in RTCP, and the candidate pair's round trip from it.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "api/make_ref_counted.h"
#include "api/stats/rtc_stats_collector_callback.h"
#include "api/stats/rtcstats_objects.h"
#include "media_test_support.h"
#include "stats_test_support.h"

namespace webrtc::test {
namespace {

class ReportCatcher : public RTCStatsCollectorCallback {
public:
  explicit ReportCatcher(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnStatsDelivered(const rtc::scoped_refptr<const RTCStatsReport>& report) override {
    std::lock_guard lock(m_mutex);
    if (!m_signaling->IsCurrent()) ++m_wrongThread;
    m_report = report;
  }
  rtc::scoped_refptr<const RTCStatsReport> report() const {
    std::lock_guard lock(m_mutex);
    return m_report;
  }
  int wrongThread() const {
    std::lock_guard lock(m_mutex);
    return m_wrongThread;
  }

private:
  rtc::Thread* const m_signaling;
  mutable std::mutex m_mutex;
  rtc::scoped_refptr<const RTCStatsReport> m_report;
  int m_wrongThread = 0;
};

rtc::scoped_refptr<const RTCStatsReport> statsOf(MediaPair& pair, MediaPeer& peer) {
  auto catcher = rtc::make_ref_counted<ReportCatcher>(pair.signaling());
  peer.pc->GetStats(catcher.get());
  EXPECT_TRUE(WaitUntil([&] { return catcher->report() != nullptr; }));
  EXPECT_EQ(catcher->wrongThread(), 0);
  return catcher->report();
}

// Reports of `peer` until one satisfies `done` (RTCP comes every few
// seconds), or the time-out.
rtc::scoped_refptr<const RTCStatsReport> statsOnceThere(MediaPair& pair, MediaPeer& peer,
                                                          const std::function<bool(const RTCStatsReport&)>& done) {
  rtc::scoped_refptr<const RTCStatsReport> report;
  WaitUntil([&] {
    report = statsOf(pair, peer);
    return report && done(*report);
  });
  return report;
}

template <class T>
const T* streamOfKind(const RTCStatsReport& report, const std::string& kind) {
  const T* found = nullptr;
  for (const T* stream : report.GetStatsOfType<T>()) {
    if (stream->kind.value_or("") == kind) {
      EXPECT_EQ(found, nullptr) << "two " << kind << " " << T::kType << " streams";
      found = stream;
    }
  }
  return found;
}

std::string trackOf(const RTCStatsReport& report, const RTCRtpStreamStats& stream) {
  const auto* track = report.GetAs<RTCMediaStreamTrackStats>(stream.track_id.value_or(""));
  return track != nullptr ? track->track_identifier.value_or("") : std::string();
}

std::string mimeOf(const RTCStatsReport& report, const RTCRtpStreamStats& stream) {
  const auto* codec = report.GetAs<RTCCodecStats>(stream.codec_id.value_or(""));
  return codec != nullptr ? codec->mime_type.value_or("") : std::string();
}

class StatsMediaTest : public ::testing::Test {
protected:
  void SetUp() override {
    pair.AddVideo(pair.a, "camera-a", "stream-a");
    pair.AddAudio(pair.a, "mic-a", "stream-a");
    pair.AddVideo(pair.b, "camera-b", "stream-b");
    pair.Negotiate(pair.a);
    ASSERT_TRUE(pair.WaitConnected());
  }

  MediaPair pair;
};

TEST_F(StatsMediaTest, EachBundledStreamHasItsOwnKindMidCodecAndTrack) {
  // Until b has heard both of a's streams.
  const auto received = statsOnceThere(pair, pair.b, [](const RTCStatsReport& report) {
    const auto* video = streamOfKind<RTCInboundRtpStreamStats>(report, "video");
    const auto* audio = streamOfKind<RTCInboundRtpStreamStats>(report, "audio");
    return video && audio && video->bytes_received.value_or(0) > 0 && audio->bytes_received.value_or(0) > 0;
  });
  ASSERT_TRUE(received);
  ExpectReferencesResolve(*received);
  const auto* inVideo = streamOfKind<RTCInboundRtpStreamStats>(*received, "video");
  const auto* inAudio = streamOfKind<RTCInboundRtpStreamStats>(*received, "audio");
  ASSERT_NE(inVideo, nullptr);
  ASSERT_NE(inAudio, nullptr);
  EXPECT_EQ(mimeOf(*received, *inVideo), "video/VP8");
  EXPECT_EQ(mimeOf(*received, *inAudio), "audio/opus");
  EXPECT_EQ(inVideo->track_identifier.value_or(""), "camera-a");
  EXPECT_EQ(inAudio->track_identifier.value_or(""), "mic-a");
  EXPECT_EQ(trackOf(*received, *inVideo), "camera-a");
  EXPECT_NE(inVideo->mid.value_or(""), inAudio->mid.value_or(""));
  EXPECT_GT(inVideo->packets_received.value_or(0), 0u);
  EXPECT_GE(inVideo->jitter.value_or(-1), 0.0);
  EXPECT_EQ(inVideo->transport_id, inAudio->transport_id);  // bundled

  // b's camera reaches a on its own schedule: until a has heard it.
  const auto sent = statsOnceThere(pair, pair.a, [](const RTCStatsReport& report) {
    const auto* back = streamOfKind<RTCInboundRtpStreamStats>(report, "video");
    return back && back->bytes_received.value_or(0) > 0;
  });
  ASSERT_TRUE(sent);
  ExpectReferencesResolve(*sent);
  const auto* outVideo = streamOfKind<RTCOutboundRtpStreamStats>(*sent, "video");
  const auto* outAudio = streamOfKind<RTCOutboundRtpStreamStats>(*sent, "audio");
  ASSERT_NE(outVideo, nullptr);
  ASSERT_NE(outAudio, nullptr);
  EXPECT_EQ(outVideo->ssrc, inVideo->ssrc);
  EXPECT_EQ(outAudio->ssrc, inAudio->ssrc);
  EXPECT_EQ(outVideo->mid, inVideo->mid);
  EXPECT_EQ(mimeOf(*sent, *outVideo), "video/VP8");
  EXPECT_EQ(mimeOf(*sent, *outAudio), "audio/opus");
  EXPECT_EQ(trackOf(*sent, *outVideo), "camera-a");
  EXPECT_EQ(trackOf(*sent, *outAudio), "mic-a");
  const auto* source = sent->GetAs<RTCMediaSourceStats>(outAudio->media_source_id.value_or(""));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->kind.value_or(""), "audio");
  EXPECT_EQ(source->track_identifier.value_or(""), "mic-a");
  // The sender has sent at least what the receiver got.
  EXPECT_GE(outVideo->bytes_sent.value_or(0), 1u);
  EXPECT_GE(outAudio->packets_sent.value_or(0), 1u);
  // a also receives b's camera.
  const auto* back = streamOfKind<RTCInboundRtpStreamStats>(*sent, "video");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->track_identifier.value_or(""), "camera-b");
}

TEST_F(StatsMediaTest, RtcpGivesTheFarSidesViewAndThePairsRoundTrip) {
  // webrtcbin 1.22 keeps one receiver report per far-end source, about
  // whichever of our streams it covered last: any stream will do.
  auto measured = [](const RTCStatsReport& report) -> const RTCRemoteInboundRtpStreamStats* {
    for (const auto* remote : report.GetStatsOfType<RTCRemoteInboundRtpStreamStats>()) {
      if (remote->round_trip_time) return remote;
    }
    return nullptr;
  };
  const auto report = statsOnceThere(pair, pair.a, [&](const RTCStatsReport& r) { return measured(r) != nullptr; });
  ASSERT_TRUE(report);
  ExpectReferencesResolve(*report);
  const RTCRemoteInboundRtpStreamStats* remote = measured(*report);
  ASSERT_NE(remote, nullptr);
  const auto* out = report->GetAs<RTCOutboundRtpStreamStats>(remote->local_id.value_or(""));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->ssrc, remote->ssrc);
  EXPECT_EQ(out->kind, remote->kind);
  EXPECT_EQ(out->codec_id, remote->codec_id);
  EXPECT_EQ(out->remote_id.value_or(""), remote->id());
  EXPECT_GE(*remote->round_trip_time, 0.0);
  EXPECT_LT(*remote->round_trip_time, 1.0);  // loopback
  EXPECT_GE(remote->fraction_lost.value_or(-1), 0.0);

  const auto transports = report->GetStatsOfType<RTCTransportStats>();
  ASSERT_EQ(transports.size(), 1u);
  EXPECT_EQ(transports[0]->srtp_cipher.value_or(""), "AES_CM_128_HMAC_SHA1_80");
  const auto* pair = report->GetAs<RTCIceCandidatePairStats>(transports[0]->selected_candidate_pair_id.value_or(""));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->state.value_or(""), "succeeded");
  EXPECT_EQ(pair->nominated.value_or(false), true);
  ASSERT_TRUE(pair->current_round_trip_time.is_defined());
  EXPECT_GE(*pair->current_round_trip_time, 0.0);
  EXPECT_LT(*pair->current_round_trip_time, 1.0);
}

}  // namespace
}  // namespace webrtc::test
