#pragma once

// Two peer connections of one factory in one process, talking over
// 127.0.0.1: observers that record what they hear (and check they hear it on
// the signaling thread), candidate exchange through OnIceCandidate, and the
// offer/answer round through the observer forms of the API. Test thread
// drives; every wait is on a condition with a generous time-out.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/create_peerconnection_factory.h"
#include "api/data_channel_interface.h"
#include "api/jsep.h"
#include "api/peer_connection_interface.h"
#include "rtc_base/thread.h"

namespace webrtc::test {

using namespace std::chrono_literals;

inline constexpr std::chrono::milliseconds kTimeout = 15s;

// Polls `condition` until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kTimeout);

// Threads of this process now.
int CountThreads();

// The configuration the tests use: max-bundle, rtcp-mux required, UDP only.
PeerConnectionInterface::RTCConfiguration LoopbackConfiguration();

// A factory that gathers on 127.0.0.1 only.
rtc::scoped_refptr<PeerConnectionFactoryInterface> CreateLoopbackFactory(rtc::Thread* signaling);

class RecordingObserver : public PeerConnectionObserver {
public:
  explicit RecordingObserver(rtc::Thread* signaling) : m_signaling(signaling) {}

  void OnSignalingChange(PeerConnectionInterface::SignalingState state) override;
  void OnDataChannel(rtc::scoped_refptr<DataChannelInterface> channel) override;
  void OnRenegotiationNeeded() override;
  void OnIceConnectionChange(PeerConnectionInterface::IceConnectionState state) override;
  void OnConnectionChange(PeerConnectionInterface::PeerConnectionState state) override;
  void OnIceGatheringChange(PeerConnectionInterface::IceGatheringState state) override;
  void OnIceCandidate(const IceCandidateInterface* candidate) override;

  // Set before the peer connection exists; called on the signaling thread.
  std::function<void(const IceCandidateInterface&)> candidateSink;
  // Called on the signaling thread after each signaling state change.
  std::function<void(PeerConnectionInterface::SignalingState)> signalingSink;
  // Called on the signaling thread for each channel the far side opened.
  std::function<void(rtc::scoped_refptr<DataChannelInterface>)> channelSink;

  std::vector<PeerConnectionInterface::SignalingState> signalingStates() const;
  std::vector<PeerConnectionInterface::IceConnectionState> iceStates() const;
  std::vector<PeerConnectionInterface::PeerConnectionState> connectionStates() const;
  std::vector<PeerConnectionInterface::IceGatheringState> gatheringStates() const;
  std::vector<cricket::Candidate> candidates() const;
  std::vector<rtc::scoped_refptr<DataChannelInterface>> remoteChannels() const;
  int renegotiationsNeeded() const;
  int wrongThreadCalls() const;
  bool connected() const;

private:
  void check();

  rtc::Thread* const m_signaling;
  mutable std::mutex m_mutex;
  std::vector<PeerConnectionInterface::SignalingState> m_signalingStates;
  std::vector<PeerConnectionInterface::IceConnectionState> m_iceStates;
  std::vector<PeerConnectionInterface::PeerConnectionState> m_connectionStates;
  std::vector<PeerConnectionInterface::IceGatheringState> m_gatheringStates;
  std::vector<cricket::Candidate> m_candidates;
  std::vector<rtc::scoped_refptr<DataChannelInterface>> m_remoteChannels;
  int m_renegotiations = 0;
  int m_wrongThread = 0;
};

class RecordingChannelObserver : public DataChannelObserver {
public:
  struct Message {
    bool binary;
    std::string data;
    friend bool operator==(const Message&, const Message&) = default;
  };

  RecordingChannelObserver(rtc::Thread* signaling, rtc::scoped_refptr<DataChannelInterface> channel)
      : m_signaling(signaling), m_channel(std::move(channel)) {}
  // Unregisters itself, so that a test that stops early leaves no dangling
  // observer behind.
  ~RecordingChannelObserver() override {
    if (m_channel) m_channel->UnregisterObserver();
  }

  void OnStateChange() override;
  void OnMessage(const DataBuffer& buffer) override;

  std::vector<DataChannelInterface::DataState> states() const;
  std::vector<Message> messages() const;
  size_t messageCount() const;
  int wrongThreadCalls() const;

private:
  rtc::Thread* const m_signaling;
  const rtc::scoped_refptr<DataChannelInterface> m_channel;
  mutable std::mutex m_mutex;
  std::vector<DataChannelInterface::DataState> m_states;
  std::vector<Message> m_messages;
  int m_wrongThread = 0;
};

// One side of the pair.
struct Peer {
  std::unique_ptr<RecordingObserver> observer;
  rtc::scoped_refptr<PeerConnectionInterface> pc;
  // Far-side candidates waiting for this side's remote description
  // (signaling thread).
  std::vector<std::unique_ptr<IceCandidateInterface>> pendingCandidates;
  int candidateErrors = 0;  // signaling thread
};

// The outcome of one call of the asynchronous API.
RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> CreateOffer(
    rtc::Thread* signaling, PeerConnectionInterface& pc,
    const PeerConnectionInterface::RTCOfferAnswerOptions& options = {});
RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> CreateAnswer(rtc::Thread* signaling,
                                                                      PeerConnectionInterface& pc);
// The raw-pointer form with SetSessionDescriptionObserver.
RTCError SetLocal(rtc::Thread* signaling, PeerConnectionInterface& pc, std::unique_ptr<SessionDescriptionInterface> d);
RTCError SetRemote(rtc::Thread* signaling, PeerConnectionInterface& pc, std::unique_ptr<SessionDescriptionInterface> d);
// The unique_ptr form with Set{Local,Remote}DescriptionObserverInterface.
RTCError SetLocalWithInterface(rtc::Thread* signaling, PeerConnectionInterface& pc,
                               std::unique_ptr<SessionDescriptionInterface> d);
RTCError SetRemoteWithInterface(rtc::Thread* signaling, PeerConnectionInterface& pc,
                                std::unique_ptr<SessionDescriptionInterface> d);
RTCError AddCandidate(rtc::Thread* signaling, PeerConnectionInterface& pc,
                      std::unique_ptr<IceCandidateInterface> candidate);

std::string ToText(const SessionDescriptionInterface& desc);
// The first a=ice-ufrag value of the text.
std::string IceUfrag(const std::string& sdp);

class LoopbackPair {
public:
  explicit LoopbackPair(const PeerConnectionInterface::RTCConfiguration& config = LoopbackConfiguration());
  ~LoopbackPair();

  struct Round {
    std::string offer;
    std::string answer;
  };
  // Offer from `offerer`, answer from the other one, each step through the
  // observers; candidates flow as they come. Fails the test on any error.
  Round Negotiate(Peer& offerer, const PeerConnectionInterface::RTCOfferAnswerOptions& options = {});
  bool WaitConnected();
  Peer& other(Peer& peer) { return &peer == &a ? b : a; }

  rtc::Thread* signaling() const { return m_signaling.get(); }
  PeerConnectionFactoryInterface& factory() { return *m_factory; }

  Peer a;
  Peer b;

private:
  void forward(Peer& to, const IceCandidateInterface& candidate);
  void flushPending(Peer& peer);

  std::unique_ptr<rtc::Thread> m_signaling;
  rtc::scoped_refptr<PeerConnectionFactoryInterface> m_factory;
};

}  // namespace webrtc::test
