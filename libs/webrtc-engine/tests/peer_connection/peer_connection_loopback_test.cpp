// Two peer connections in one process over 127.0.0.1: connection through the
// observers, data channels both ways, ICE restart, renegotiation, closing
// from either side, and no thread left behind.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/make_ref_counted.h"
#include "api/stats/rtc_stats_collector_callback.h"
#include "peer_connection_test_support.h"

namespace webrtc::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using PCState = PeerConnectionInterface::PeerConnectionState;
using ChannelObserver = RecordingChannelObserver;

DataChannelInit negotiatedInit(int id) {
  DataChannelInit init;
  init.negotiated = true;
  init.id = id;
  return init;
}

rtc::scoped_refptr<DataChannelInterface> createChannel(Peer& peer, const std::string& label,
                                                       const DataChannelInit& init = {}) {
  auto created = peer.pc->CreateDataChannelOrError(label, &init);
  EXPECT_TRUE(created.ok()) << created.error().message();
  return created.ok() ? created.MoveValue() : nullptr;
}

std::string firstMid(const std::string& sdp) {
  const size_t at = sdp.find("a=mid:");
  return at == std::string::npos ? std::string() : sdp.substr(at + 6, sdp.find("\r\n", at) - at - 6);
}

DataBuffer binary(const std::string& bytes) { return DataBuffer(rtc::CopyOnWriteBuffer(bytes.data(), bytes.size()), true); }

// Holds the far side's in-band channels and their observers, registered as
// the channels are announced (on the signaling thread).
class RemoteChannels {
public:
  RemoteChannels(LoopbackPair& pair, Peer& peer) : m_signaling(pair.signaling()) {
    peer.observer->channelSink = [this](rtc::scoped_refptr<DataChannelInterface> channel) {
      EXPECT_TRUE(m_signaling->IsCurrent());
      auto observer = std::make_unique<ChannelObserver>(m_signaling, channel);
      channel->RegisterObserver(observer.get());  // on the signaling thread: runs inline
      std::lock_guard lock(m_mutex);
      m_entries.push_back({channel, std::move(observer)});
    };
  }
  ~RemoteChannels() {
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries) entry.channel->UnregisterObserver();
  }

  // The channel with that label and its observer, once announced.
  std::pair<rtc::scoped_refptr<DataChannelInterface>, ChannelObserver*> wait(const std::string& label) {
    std::pair<rtc::scoped_refptr<DataChannelInterface>, ChannelObserver*> found;
    WaitUntil([&] {
      std::lock_guard lock(m_mutex);
      for (auto& entry : m_entries) {
        if (entry.channel->label() == label) found = {entry.channel, entry.observer.get()};
      }
      return found.first != nullptr;
    });
    return found;
  }

private:
  struct Entry {
    rtc::scoped_refptr<DataChannelInterface> channel;
    std::unique_ptr<ChannelObserver> observer;
  };
  rtc::Thread* const m_signaling;
  std::mutex m_mutex;
  std::vector<Entry> m_entries;
};

TEST(PeerConnectionLoopbackTest, ConnectsWithMaxBundleAndRtcpMuxThroughTheObservers) {
  LoopbackPair pair;
  ASSERT_TRUE(pair.a.pc && pair.b.pc);
  auto channel = createChannel(pair.a, "first");
  ASSERT_TRUE(channel);
  EXPECT_TRUE(WaitUntil([&] { return pair.a.observer->renegotiationsNeeded() > 0; }));

  PeerConnectionInterface::RTCOfferAnswerOptions options;
  options.offer_to_receive_audio = 1;  // an RTP m-section, to see rtcp-mux
  const auto round = pair.Negotiate(pair.a, options);
  const auto offer = CreateSessionDescription(SdpType::kOffer, round.offer);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->number_of_mediasections(), 2u);
  EXPECT_NE(round.offer.find("a=group:BUNDLE "), std::string::npos) << round.offer;
  EXPECT_NE(round.offer.find("a=rtcp-mux"), std::string::npos);
  EXPECT_NE(round.answer.find("a=group:BUNDLE"), std::string::npos) << round.answer;
  ASSERT_TRUE(pair.WaitConnected());

  for (Peer* peer : {&pair.a, &pair.b}) {
    EXPECT_EQ(peer->pc->signaling_state(), PeerConnectionInterface::kStable);
    EXPECT_TRUE(WaitUntil([&] { return peer->pc->ice_connection_state() == PeerConnectionInterface::kIceConnectionConnected ||
                                       peer->pc->ice_connection_state() == PeerConnectionInterface::kIceConnectionCompleted; }));
    EXPECT_THAT(peer->observer->connectionStates(), Contains(PCState::kConnecting));
    EXPECT_EQ(peer->observer->connectionStates().back(), PCState::kConnected);
    EXPECT_THAT(peer->observer->iceStates(), Contains(PeerConnectionInterface::kIceConnectionChecking));
    EXPECT_THAT(peer->observer->gatheringStates(), Contains(PeerConnectionInterface::kIceGatheringGathering));
    EXPECT_EQ(peer->candidateErrors, 0);
    // Every candidate was gathered on loopback and parsed into its fields.
    const auto candidates = peer->observer->candidates();
    ASSERT_FALSE(candidates.empty());
    for (const cricket::Candidate& candidate : candidates) {
      EXPECT_EQ(candidate.address().ipaddr().ToString(), "127.0.0.1");
      EXPECT_EQ(candidate.protocol(), "udp");
      EXPECT_EQ(candidate.type(), cricket::LOCAL_PORT_TYPE);
      EXPECT_EQ(candidate.component(), 1);
      EXPECT_NE(candidate.address().port(), 0);
      EXPECT_EQ(candidate.transport_name(), firstMid(round.offer));  // max-bundle: all on the first
      EXPECT_FALSE(candidate.username().empty());
    }
    EXPECT_EQ(peer->observer->signalingStates().back(), PeerConnectionInterface::kStable);
  }
  EXPECT_THAT(pair.a.observer->signalingStates(),
              ElementsAre(PeerConnectionInterface::kHaveLocalOffer, PeerConnectionInterface::kStable));
  EXPECT_THAT(pair.b.observer->signalingStates(),
              ElementsAre(PeerConnectionInterface::kHaveRemoteOffer, PeerConnectionInterface::kStable));

  // The descriptions each side holds.
  const SessionDescriptionInterface* remote = pair.b.pc->remote_description();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(remote->session_id(), pair.a.pc->local_description()->session_id());
  EXPECT_EQ(pair.b.pc->current_remote_description(), remote);
  EXPECT_EQ(pair.b.pc->pending_remote_description(), nullptr);
  EXPECT_NE(pair.a.pc->current_local_description(), nullptr);
  EXPECT_EQ(pair.a.pc->can_trickle_ice_candidates(), absl::optional<bool>(true));
  EXPECT_EQ(pair.a.observer->wrongThreadCalls() + pair.b.observer->wrongThreadCalls(), 0);
}

TEST(PeerConnectionLoopbackTest, DataChannelsCarryTextAndBinaryBothWaysInOrder) {
  LoopbackPair pair;
  RemoteChannels remote(pair, pair.b);
  // The call core's direct channel: negotiated, id 1, on both sides.
  auto negotiatedA = createChannel(pair.a, "animoji", negotiatedInit(1));
  auto negotiatedB = createChannel(pair.b, "animoji", negotiatedInit(1));
  DataChannelInit inBandInit;
  inBandInit.protocol = "tovimo";
  inBandInit.maxRetransmits = 5;
  auto inBand = createChannel(pair.a, "commands", inBandInit);
  ASSERT_TRUE(negotiatedA && negotiatedB && inBand);
  ChannelObserver negotiatedAObserver(pair.signaling(), negotiatedA);
  ChannelObserver negotiatedBObserver(pair.signaling(), negotiatedB);
  ChannelObserver inBandObserver(pair.signaling(), inBand);
  negotiatedA->RegisterObserver(&negotiatedAObserver);
  negotiatedB->RegisterObserver(&negotiatedBObserver);
  inBand->RegisterObserver(&inBandObserver);
  EXPECT_EQ(negotiatedA->state(), DataChannelInterface::kConnecting);
  EXPECT_FALSE(negotiatedA->Send(DataBuffer("too early")));

  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto [farInBand, farObserver] = remote.wait("commands");
  ASSERT_TRUE(farInBand);
  for (const auto& channel : {negotiatedA, negotiatedB, inBand, farInBand}) {
    EXPECT_TRUE(WaitUntil([&] { return channel->state() == DataChannelInterface::kOpen; })) << channel->label();
  }
  EXPECT_THAT(inBandObserver.states(), ElementsAre(DataChannelInterface::kOpen));
  EXPECT_EQ(negotiatedA->id(), 1);
  EXPECT_EQ(negotiatedB->id(), 1);
  EXPECT_TRUE(negotiatedA->negotiated());
  EXPECT_FALSE(farInBand->negotiated());
  EXPECT_EQ(farInBand->protocol(), "tovimo");
  EXPECT_EQ(farInBand->maxRetransmitsOpt(), absl::optional<int>(5));
  EXPECT_EQ(farInBand->id(), inBand->id());
  EXPECT_GE(inBand->id(), 0);
  // The far side of a negotiated channel is not announced.
  EXPECT_EQ(pair.b.observer->remoteChannels().size(), 1u);

  // Text and binary (with every byte value) both ways on both channels.
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
  ASSERT_TRUE(negotiatedA->Send(DataBuffer("hello from a")));
  ASSERT_TRUE(negotiatedA->Send(binary(allBytes)));
  ASSERT_TRUE(negotiatedB->Send(DataBuffer("hello from b")));
  ASSERT_TRUE(farInBand->Send(binary(std::string("\0\1\2", 3))));
  ASSERT_TRUE(WaitUntil([&] { return negotiatedBObserver.messageCount() == 2 && negotiatedAObserver.messageCount() == 1 &&
                                     inBandObserver.messageCount() == 1; }));
  EXPECT_THAT(negotiatedBObserver.messages(),
              ElementsAre(ChannelObserver::Message{false, "hello from a"}, ChannelObserver::Message{true, allBytes}));
  EXPECT_THAT(negotiatedAObserver.messages(), ElementsAre(ChannelObserver::Message{false, "hello from b"}));
  EXPECT_THAT(inBandObserver.messages(), ElementsAre(ChannelObserver::Message{true, std::string("\0\1\2", 3)}));

  // Many messages keep their order.
  constexpr int kCount = 500;
  std::vector<ChannelObserver::Message> expected;
  for (int i = 0; i < kCount; ++i) {
    expected.push_back({i % 3 == 0, "message " + std::to_string(i)});
    const auto& message = expected.back();
    ASSERT_TRUE(message.binary ? inBand->Send(binary(message.data)) : inBand->Send(DataBuffer(message.data))) << i;
  }
  ASSERT_TRUE(WaitUntil([&] { return farObserver->messageCount() == kCount; })) << farObserver->messageCount();
  EXPECT_EQ(farObserver->messages(), expected);
  EXPECT_TRUE(WaitUntil([&] { return inBand->buffered_amount() == 0; }));
  EXPECT_EQ(inBand->messages_sent(), static_cast<uint32_t>(kCount));
  EXPECT_EQ(farInBand->messages_received(), static_cast<uint32_t>(kCount));
  for (const ChannelObserver* observer : {&negotiatedAObserver, &negotiatedBObserver, &inBandObserver, farObserver}) {
    EXPECT_EQ(observer->wrongThreadCalls(), 0);
  }
  negotiatedA->UnregisterObserver();
  negotiatedB->UnregisterObserver();
  inBand->UnregisterObserver();
}

TEST(PeerConnectionLoopbackTest, MessagesBeforeTheObserverAreKeptForIt) {
  LoopbackPair pair;
  std::mutex mutex;
  rtc::scoped_refptr<DataChannelInterface> far;
  pair.b.observer->channelSink = [&](rtc::scoped_refptr<DataChannelInterface> channel) {
    std::lock_guard lock(mutex);
    far = channel;  // no observer yet
  };
  auto channel = createChannel(pair.a, "late-listener");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(WaitUntil([&] { return channel->state() == DataChannelInterface::kOpen; }));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(channel->Send(DataBuffer(std::to_string(i))));
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return far && far->messages_received() == 20;
  }));
  ChannelObserver observer(pair.signaling(), far);
  far->RegisterObserver(&observer);
  ASSERT_TRUE(WaitUntil([&] { return observer.messageCount() == 20; }));
  std::vector<ChannelObserver::Message> expected;
  for (int i = 0; i < 20; ++i) expected.push_back({false, std::to_string(i)});
  EXPECT_EQ(observer.messages(), expected);
  far->UnregisterObserver();
}

TEST(PeerConnectionLoopbackTest, IceRestartGivesNewCredentialsAndKeepsDataFlowing) {
  LoopbackPair pair;
  RemoteChannels remote(pair, pair.b);
  auto channel = createChannel(pair.a, "restart");
  ChannelObserver observer(pair.signaling(), channel);
  channel->RegisterObserver(&observer);
  const auto first = pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto [far, farObserver] = remote.wait("restart");
  ASSERT_TRUE(far);

  // A renegotiation without a restart keeps the credentials and the session.
  const auto again = pair.Negotiate(pair.a);
  EXPECT_EQ(IceUfrag(again.offer), IceUfrag(first.offer));
  EXPECT_EQ(IceUfrag(again.answer), IceUfrag(first.answer));
  EXPECT_EQ(pair.b.pc->remote_description()->session_id(), CreateSessionDescription(SdpType::kOffer, first.offer)->session_id());

  PeerConnectionInterface::RTCOfferAnswerOptions restart;
  restart.ice_restart = true;
  const auto restarted = pair.Negotiate(pair.a, restart);
  EXPECT_NE(IceUfrag(restarted.offer), IceUfrag(first.offer));
  EXPECT_NE(IceUfrag(restarted.answer), IceUfrag(first.answer));
  ASSERT_TRUE(pair.WaitConnected());

  ASSERT_TRUE(WaitUntil([&] { return channel->Send(DataBuffer("after restart")); }));
  ASSERT_TRUE(far->Send(DataBuffer("back after restart")));
  EXPECT_TRUE(WaitUntil([&] { return farObserver->messageCount() == 1 && observer.messageCount() == 1; }));

  // RestartIce asks for negotiation and the next plain offer restarts.
  const int asked = pair.a.observer->renegotiationsNeeded();
  pair.a.pc->RestartIce();
  EXPECT_TRUE(WaitUntil([&] { return pair.a.observer->renegotiationsNeeded() > asked; }));
  const auto viaRestartIce = pair.Negotiate(pair.a);
  EXPECT_NE(IceUfrag(viaRestartIce.offer), IceUfrag(restarted.offer));
  ASSERT_TRUE(pair.WaitConnected());
  ASSERT_TRUE(channel->Send(DataBuffer("after the second restart")));
  EXPECT_TRUE(WaitUntil([&] { return farObserver->messageCount() == 2; }));
  // And the one after that keeps them again.
  EXPECT_EQ(IceUfrag(pair.Negotiate(pair.a).offer), IceUfrag(viaRestartIce.offer));
  EXPECT_EQ(pair.a.candidateErrors + pair.b.candidateErrors, 0);
  channel->UnregisterObserver();
}

TEST(PeerConnectionLoopbackTest, RenegotiationFromEitherSideAddsChannels) {
  LoopbackPair pair;
  RemoteChannels remoteOfB(pair, pair.b);
  RemoteChannels remoteOfA(pair, pair.a);
  auto first = createChannel(pair.a, "first");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  ASSERT_TRUE(remoteOfB.wait("first").first);

  // After the connection: a second channel from a, a third from b, each
  // followed by an offer/answer round started by its creator.
  auto second = createChannel(pair.a, "second");
  pair.Negotiate(pair.a);
  auto third = createChannel(pair.b, "third");
  pair.Negotiate(pair.b);
  EXPECT_EQ(pair.a.pc->signaling_state(), PeerConnectionInterface::kStable);
  EXPECT_EQ(pair.b.pc->signaling_state(), PeerConnectionInterface::kStable);

  auto [farSecond, farSecondObserver] = remoteOfB.wait("second");
  auto [farThird, farThirdObserver] = remoteOfA.wait("third");
  ASSERT_TRUE(farSecond && farThird);
  ASSERT_TRUE(WaitUntil([&] { return second->state() == DataChannelInterface::kOpen && third->state() == DataChannelInterface::kOpen; }));
  ASSERT_TRUE(second->Send(DataBuffer("on second")));
  ASSERT_TRUE(third->Send(DataBuffer("on third")));
  EXPECT_TRUE(WaitUntil([&] { return farSecondObserver->messageCount() == 1 && farThirdObserver->messageCount() == 1; }));
  EXPECT_NE(second->id(), first->id());
  EXPECT_TRUE(pair.a.observer->connected());
  EXPECT_TRUE(pair.b.observer->connected());
}

class CloseTest : public ::testing::TestWithParam<bool> {};

TEST_P(CloseTest, TheFarSideSeesTheChannelsCloseAndLaterCallsFail) {
  LoopbackPair pair;
  RemoteChannels remote(pair, pair.b);
  auto negotiatedA = createChannel(pair.a, "negotiated", negotiatedInit(1));
  auto negotiatedB = createChannel(pair.b, "negotiated", negotiatedInit(1));
  auto inBand = createChannel(pair.a, "in-band");
  ChannelObserver observerA(pair.signaling(), negotiatedA);
  ChannelObserver observerB(pair.signaling(), negotiatedB);
  ChannelObserver inBandObserver(pair.signaling(), inBand);
  negotiatedA->RegisterObserver(&observerA);
  negotiatedB->RegisterObserver(&observerB);
  inBand->RegisterObserver(&inBandObserver);
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto [farInBand, farObserver] = remote.wait("in-band");
  ASSERT_TRUE(farInBand);
  ASSERT_TRUE(WaitUntil([&] { return negotiatedB->state() == DataChannelInterface::kOpen && farInBand->state() == DataChannelInterface::kOpen; }));

  const bool closeA = GetParam();
  Peer& closer = closeA ? pair.a : pair.b;
  Peer& far = closeA ? pair.b : pair.a;
  ChannelObserver& farNegotiatedObserver = closeA ? observerB : observerA;
  ChannelObserver& closerNegotiatedObserver = closeA ? observerA : observerB;
  closer.pc->Close();

  EXPECT_EQ(closer.pc->signaling_state(), PeerConnectionInterface::kClosed);
  EXPECT_EQ(closer.pc->peer_connection_state(), PCState::kClosed);
  EXPECT_EQ(closer.observer->connectionStates().back(), PCState::kClosed);
  EXPECT_EQ(closer.observer->signalingStates().back(), PeerConnectionInterface::kClosed);
  EXPECT_EQ(closer.observer->iceStates().back(), PeerConnectionInterface::kIceConnectionClosed);
  EXPECT_EQ(closerNegotiatedObserver.states().back(), DataChannelInterface::kClosed);
  // The far side's channels close too.
  EXPECT_TRUE(WaitUntil([&] { return !farNegotiatedObserver.states().empty() && farNegotiatedObserver.states().back() == DataChannelInterface::kClosed; }));
  ChannelObserver* farInBandObserver = closeA ? farObserver : &inBandObserver;
  EXPECT_TRUE(WaitUntil([&] { return !farInBandObserver->states().empty() && farInBandObserver->states().back() == DataChannelInterface::kClosed; }));
  // The closed side's channels still answer, from what they knew.
  const auto& closedChannel = closeA ? negotiatedA : negotiatedB;
  EXPECT_FALSE(closedChannel->Send(DataBuffer("after close")));
  EXPECT_EQ(closedChannel->id(), 1);
  EXPECT_EQ(closedChannel->buffered_amount(), 0u);
  EXPECT_EQ(closedChannel->state(), DataChannelInterface::kClosed);
  closedChannel->Close();
  EXPECT_THAT(far.observer->connectionStates(), Not(Contains(PCState::kClosed)));

  // Every later call says INVALID_STATE.
  auto offer = CreateOffer(pair.signaling(), *closer.pc);
  ASSERT_FALSE(offer.ok());
  EXPECT_EQ(offer.error().type(), RTCErrorType::INVALID_STATE);
  auto channel = closer.pc->CreateDataChannelOrError("late", nullptr);
  ASSERT_FALSE(channel.ok());
  EXPECT_EQ(channel.error().type(), RTCErrorType::INVALID_STATE);
  auto description = CreateSessionDescription(SdpType::kOffer, ToText(*far.pc->local_description()));
  EXPECT_EQ(SetRemote(pair.signaling(), *closer.pc, std::move(description)).type(), RTCErrorType::INVALID_STATE);
  auto candidate = CreateIceCandidate("0", 0, far.observer->candidates().front());
  EXPECT_EQ(AddCandidate(pair.signaling(), *closer.pc, std::move(candidate)).type(), RTCErrorType::INVALID_STATE);
  EXPECT_EQ(closer.pc->AddTrack(nullptr, {"stream"}).error().type(), RTCErrorType::INVALID_STATE);
  EXPECT_EQ(closer.pc->SetConfiguration(LoopbackConfiguration()).type(), RTCErrorType::INVALID_STATE);
  EXPECT_FALSE(closer.pc->RemoveIceCandidates({}));
  closer.pc->Close();  // twice is harmless
  for (const auto& channelPtr : {negotiatedA, negotiatedB, inBand}) channelPtr->UnregisterObserver();
}

INSTANTIATE_TEST_SUITE_P(EitherSide, CloseTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Offerer" : "Answerer"; });

class StatsCallback : public RTCStatsCollectorCallback {
public:
  explicit StatsCallback(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnStatsDelivered(const rtc::scoped_refptr<const RTCStatsReport>& report) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    std::lock_guard lock(m_mutex);
    m_reports.push_back(report);
  }
  std::vector<rtc::scoped_refptr<const RTCStatsReport>> reports() const {
    std::lock_guard lock(m_mutex);
    return m_reports;
  }

private:
  rtc::Thread* const m_signaling;
  mutable std::mutex m_mutex;
  std::vector<rtc::scoped_refptr<const RTCStatsReport>> m_reports;
};

TEST(PeerConnectionLoopbackTest, GetStatsDeliversATimestampedReportOnTheSignalingThread) {
  LoopbackPair pair;
  createChannel(pair.a, "stats");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto callback = rtc::make_ref_counted<StatsCallback>(pair.signaling());
  pair.a.pc->GetStats(callback.get());
  ASSERT_TRUE(WaitUntil([&] { return callback->reports().size() == 1; }));
  EXPECT_TRUE(callback->reports()[0]->timestamp().IsFinite());
  EXPECT_GT(callback->reports()[0]->timestamp().us(), 0);
  // A closed peer connection still answers.
  pair.a.pc->Close();
  pair.a.pc->GetStats(callback.get());
  EXPECT_TRUE(WaitUntil([&] { return callback->reports().size() == 2; }));
  // A data-only connection has no senders or receivers.
  EXPECT_TRUE(pair.b.pc->GetSenders().empty());
  EXPECT_TRUE(pair.b.pc->GetReceivers().empty());
}

TEST(PeerConnectionLoopbackTest, ANullTrackIsRefused) {
  LoopbackPair pair;
  auto added = pair.a.pc->AddTrack(nullptr, {"stream"});
  ASSERT_FALSE(added.ok());
  EXPECT_EQ(added.error().type(), RTCErrorType::INVALID_PARAMETER);
  EXPECT_EQ(pair.a.pc->RemoveTrackOrError(nullptr).type(), RTCErrorType::INVALID_PARAMETER);
  EXPECT_EQ(pair.a.pc->GetTransceivers().size(), 0u);
}

TEST(PeerConnectionLoopbackTest, AnObserverMayDropTheLastReference) {
  auto signaling = rtc::Thread::Create();
  signaling->Start();
  auto factory = CreateLoopbackFactory(signaling.get());
  ASSERT_TRUE(factory);
  for (const bool viaClose : {false, true}) {
    SCOPED_TRACE(viaClose ? "in Close" : "in a description step");
    RecordingObserver observer(signaling.get());
    auto created = factory->CreatePeerConnectionOrError(LoopbackConfiguration(), PeerConnectionDependencies(&observer));
    ASSERT_TRUE(created.ok());
    rtc::scoped_refptr<PeerConnectionInterface> pc = created.MoveValue();
    pc->CreateDataChannelOrError("gone", nullptr);
    auto offer = CreateOffer(signaling.get(), *pc);
    ASSERT_TRUE(offer.ok());
    std::atomic<bool> dropped{false};
    // The only reference goes away inside the observer, on the signaling
    // thread, while the peer connection is still telling it things.
    observer.signalingSink = [&](PeerConnectionInterface::SignalingState state) {
      if (viaClose != (state == PeerConnectionInterface::kClosed)) return;
      pc = nullptr;
      dropped = true;
    };
    if (viaClose) {
      PeerConnectionInterface* raw = pc.get();
      signaling->BlockingCall([&] { raw->Close(); });
    } else {
      EXPECT_TRUE(SetLocal(signaling.get(), *pc, offer.MoveValue()).ok());
    }
    EXPECT_TRUE(WaitUntil([&] { return dropped.load(); }));
    signaling->BlockingCall([] {});  // the peer connection is gone by now
    EXPECT_EQ(observer.wrongThreadCalls(), 0);
  }
  factory = nullptr;
}

// One whole life: factory, two peers, connection, messages, teardown.
void connectSendAndDestroy() {
  LoopbackPair pair;
  RemoteChannels remote(pair, pair.b);
  auto channel = createChannel(pair.a, "life");
  pair.Negotiate(pair.a);
  ASSERT_TRUE(pair.WaitConnected());
  auto [far, farObserver] = remote.wait("life");
  ASSERT_TRUE(far);
  ASSERT_TRUE(WaitUntil([&] { return channel->state() == DataChannelInterface::kOpen; }));
  ASSERT_TRUE(channel->Send(DataBuffer("one")));
  ASSERT_TRUE(WaitUntil([&] { return farObserver->messageCount() == 1; }));
}

TEST(PeerConnectionLoopbackTest, DestroyingEverythingLeavesNoThread) {
  // The first life starts what GLib keeps for the whole process (its thread
  // pool's spawner); count from after it.
  connectSendAndDestroy();
  // Idle pool threads of the first life may still be winding down: take the
  // lowest count seen while they settle.
  int baseline = CountThreads();
  WaitUntil([&] {
    baseline = std::min(baseline, CountThreads());
    return false;
  }, 300ms);
  for (int life = 0; life < 2; ++life) {
    connectSendAndDestroy();
    EXPECT_TRUE(WaitUntil([&] { return CountThreads() <= baseline; }))
        << "threads: " << CountThreads() << ", before: " << baseline;
  }
}

}  // namespace
}  // namespace webrtc::test
