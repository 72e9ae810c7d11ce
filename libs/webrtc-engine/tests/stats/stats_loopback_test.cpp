// Statistics reports of two peer connections in one process talking over
// 127.0.0.1 through data channels: the transport, its selected candidate
// pair and both candidates, data channel counters, ids that all resolve,
// delivery on the signaling thread.

#include <gtest/gtest.h>

#include <glib.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "api/make_ref_counted.h"
#include "api/stats/rtc_stats_collector_callback.h"
#include "api/stats/rtcstats_objects.h"
#include "../peer_connection/peer_connection_test_support.h"
#include "stats_test_support.h"

namespace webrtc::test {
namespace {

class ReportCatcher : public RTCStatsCollectorCallback {
public:
  explicit ReportCatcher(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnStatsDelivered(const rtc::scoped_refptr<const RTCStatsReport>& report) override {
    std::lock_guard lock(m_mutex);
    if (!m_signaling->IsCurrent()) ++m_wrongThread;
    m_reports.push_back(report);
  }
  size_t count() const {
    std::lock_guard lock(m_mutex);
    return m_reports.size();
  }
  rtc::scoped_refptr<const RTCStatsReport> last() const {
    std::lock_guard lock(m_mutex);
    return m_reports.empty() ? nullptr : m_reports.back();
  }
  int wrongThread() const {
    std::lock_guard lock(m_mutex);
    return m_wrongThread;
  }

private:
  rtc::Thread* const m_signaling;
  mutable std::mutex m_mutex;
  std::vector<rtc::scoped_refptr<const RTCStatsReport>> m_reports;
  int m_wrongThread = 0;
};

rtc::scoped_refptr<const RTCStatsReport> statsOf(LoopbackPair& pair, PeerConnectionInterface& pc) {
  auto catcher = rtc::make_ref_counted<ReportCatcher>(pair.signaling());
  pc.GetStats(catcher.get());
  EXPECT_TRUE(WaitUntil([&] { return catcher->count() == 1; }));
  EXPECT_EQ(catcher->wrongThread(), 0);
  return catcher->last();
}

DataChannelInit negotiated(int id) {
  DataChannelInit init;
  init.negotiated = true;
  init.id = id;
  return init;
}

struct ConnectedPair {
  LoopbackPair pair;
  rtc::scoped_refptr<DataChannelInterface> a;
  rtc::scoped_refptr<DataChannelInterface> b;

  ConnectedPair() {
    const DataChannelInit init = negotiated(1);
    a = pair.a.pc->CreateDataChannelOrError("chat", &init).MoveValue();
    b = pair.b.pc->CreateDataChannelOrError("chat", &init).MoveValue();
    pair.Negotiate(pair.a);
    EXPECT_TRUE(pair.WaitConnected());
    EXPECT_TRUE(WaitUntil([&] {
      return a->state() == DataChannelInterface::kOpen && b->state() == DataChannelInterface::kOpen;
    }));
  }

  // Sends `count` messages of `size` bytes from a to b and waits for them.
  void send(int count, size_t size) {
    const uint32_t before = b->messages_received();
    for (int i = 0; i < count; ++i) ASSERT_TRUE(a->Send(DataBuffer(std::string(size, 'x'))));
    ASSERT_TRUE(WaitUntil([&] { return b->messages_received() == before + static_cast<uint32_t>(count); }));
  }
};

// The selected pair of the report's one transport.
const RTCIceCandidatePairStats* selectedPair(const RTCStatsReport& report) {
  const auto transports = report.GetStatsOfType<RTCTransportStats>();
  if (transports.size() != 1 || !transports[0]->selected_candidate_pair_id) return nullptr;
  return report.GetAs<RTCIceCandidatePairStats>(*transports[0]->selected_candidate_pair_id);
}

TEST(StatsLoopbackTest, ReportsTheTransportItsSelectedPairAndBothCandidates) {
  ConnectedPair connected;
  connected.send(5, 100);
  for (Peer* peer : {&connected.pair.a, &connected.pair.b}) {
    SCOPED_TRACE(peer == &connected.pair.a ? "offerer" : "answerer");
    const auto report = statsOf(connected.pair, *peer->pc);
    ASSERT_TRUE(report);
    ExpectReferencesResolve(*report);

    const auto transports = report->GetStatsOfType<RTCTransportStats>();
    ASSERT_EQ(transports.size(), 1u);
    const RTCTransportStats& transport = *transports[0];
    EXPECT_EQ(transport.dtls_state.value_or(""), "connected");
    EXPECT_EQ(transport.ice_role.value_or(""), peer == &connected.pair.a ? "controlling" : "controlled");
    EXPECT_TRUE(transport.ice_local_username_fragment.is_defined());
    EXPECT_TRUE(transport.dtls_role.is_defined());
    // Both sides hold certificates; the fingerprints are those the
    // descriptions carry.
    const auto* local = report->GetAs<RTCCertificateStats>(transport.local_certificate_id.value_or(""));
    const auto* remote = report->GetAs<RTCCertificateStats>(transport.remote_certificate_id.value_or(""));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(local->fingerprint_algorithm.value_or(""), "sha-256");
    EXPECT_EQ(local->fingerprint->size(), 32u * 3 - 1);
    const std::string localSdp = ToText(*peer->pc->local_description());
    EXPECT_NE(localSdp.find("a=fingerprint:sha-256 " + *local->fingerprint), std::string::npos);
    const std::string remoteSdp = ToText(*peer->pc->remote_description());
    EXPECT_NE(remoteSdp.find("a=fingerprint:sha-256 " + *remote->fingerprint), std::string::npos);

    const RTCIceCandidatePairStats* pair = selectedPair(*report);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->state.value_or(""), "succeeded");
    EXPECT_EQ(pair->nominated.value_or(false), true);
    EXPECT_EQ(pair->transport_id.value_or(""), transport.id());
    EXPECT_GT(pair->priority.value_or(0), 0u);
    EXPECT_TRUE(pair->bytes_sent.is_defined());
    EXPECT_TRUE(pair->bytes_received.is_defined());

    const auto* localCandidate = report->GetAs<RTCLocalIceCandidateStats>(pair->local_candidate_id.value_or(""));
    const auto* remoteCandidate = report->GetAs<RTCRemoteIceCandidateStats>(pair->remote_candidate_id.value_or(""));
    ASSERT_NE(localCandidate, nullptr);
    ASSERT_NE(remoteCandidate, nullptr);
    for (const RTCIceCandidateStats* candidate : {static_cast<const RTCIceCandidateStats*>(localCandidate),
                                                  static_cast<const RTCIceCandidateStats*>(remoteCandidate)}) {
      EXPECT_EQ(candidate->address.value_or(""), "127.0.0.1");
      EXPECT_EQ(candidate->candidate_type.value_or(""), "host");
      EXPECT_EQ(candidate->protocol.value_or(""), "udp");
      EXPECT_GT(candidate->port.value_or(0), 0);
      EXPECT_EQ(candidate->transport_id.value_or(""), transport.id());
    }
    // Our local candidate is the one we announced to the far side.
    bool announced = false;
    for (const cricket::Candidate& candidate : peer->observer->candidates()) {
      announced = announced || candidate.address().port() == *localCandidate->port;
    }
    EXPECT_TRUE(announced);
  }
}

TEST(StatsLoopbackTest, TrafficCountersGrowBetweenReportsAndPeersAgree) {
  ConnectedPair connected;
  const auto first = statsOf(connected.pair, *connected.pair.a.pc);
  connected.send(20, 1000);
  const auto second = statsOf(connected.pair, *connected.pair.a.pc);
  const auto* before = selectedPair(*first);
  const auto* after = selectedPair(*second);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(before->id(), after->id());
  // 20 kB of messages went out; SCTP acknowledgements came back.
  EXPECT_GE(*after->bytes_sent, *before->bytes_sent + 20u * 1000u);
  EXPECT_GT(*after->bytes_received, *before->bytes_received);
  EXPECT_GT(*after->packets_sent, *before->packets_sent);
  const auto* transport = second->GetStatsOfType<RTCTransportStats>()[0];
  EXPECT_EQ(transport->bytes_sent, after->bytes_sent);
  EXPECT_EQ(transport->bytes_received, after->bytes_received);
  EXPECT_GT(second->timestamp().us(), first->timestamp().us());
}

TEST(StatsLoopbackTest, DataChannelStatsCountMessagesBothWays) {
  ConnectedPair connected;
  connected.send(7, 10);
  ASSERT_TRUE(connected.b->Send(DataBuffer("back")));
  ASSERT_TRUE(WaitUntil([&] { return connected.a->messages_received() == 1; }));
  const auto report = statsOf(connected.pair, *connected.pair.a.pc);
  ExpectReferencesResolve(*report);
  const RTCDataChannelStats* chat = nullptr;
  for (const auto* channel : report->GetStatsOfType<RTCDataChannelStats>()) {
    if (channel->label == std::string("chat")) chat = channel;
  }
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->state.value_or(""), "open");
  EXPECT_EQ(chat->data_channel_identifier.value_or(-1), 1);
  EXPECT_EQ(chat->messages_sent.value_or(0), 7u);
  EXPECT_EQ(chat->bytes_sent.value_or(0), 70u);
  EXPECT_EQ(chat->messages_received.value_or(0), 1u);
  EXPECT_EQ(chat->bytes_received.value_or(0), 4u);
  EXPECT_EQ(report->GetStatsOfType<RTCDataChannelStats>().size(), 1u);

  const auto pcs = report->GetStatsOfType<RTCPeerConnectionStats>();
  ASSERT_EQ(pcs.size(), 1u);
  EXPECT_EQ(pcs[0]->data_channels_opened.value_or(0), 1u);
  EXPECT_EQ(pcs[0]->data_channels_closed.value_or(99), 0u);

  // Closed from the far side: counted as closed here.
  connected.b->Close();
  ASSERT_TRUE(WaitUntil([&] { return connected.a->state() == DataChannelInterface::kClosed; }));
  const auto later = statsOf(connected.pair, *connected.pair.a.pc);
  EXPECT_EQ(later->GetStatsOfType<RTCPeerConnectionStats>()[0]->data_channels_closed.value_or(0), 1u);
}

TEST(StatsLoopbackTest, ReportIsTimestampedInMicrosecondsAndIndexable) {
  ConnectedPair connected;
  const int64_t before = g_get_real_time();
  const auto report = statsOf(connected.pair, *connected.pair.b.pc);
  const int64_t after = g_get_real_time();
  EXPECT_GE(report->timestamp_us(), before);
  EXPECT_LE(report->timestamp().us(), after);
  size_t iterated = 0;
  for (const RTCStats& stats : *report) {
    ++iterated;
    EXPECT_EQ(report->Get(stats.id()), &stats);
    EXPECT_EQ(stats.timestamp_us(), report->timestamp().us());
  }
  EXPECT_EQ(iterated, report->size());
  EXPECT_EQ(report->GetStatsOfType<RTCTransportStats>().size(), 1u);
  EXPECT_EQ(report->GetStatsOfType<RTCIceCandidatePairStats>().size(), 1u);
  EXPECT_FALSE(report->GetStatsOfType<RTCLocalIceCandidateStats>().empty());
  EXPECT_FALSE(report->GetStatsOfType<RTCRemoteIceCandidateStats>().empty());
}

}  // namespace
}  // namespace webrtc::test
