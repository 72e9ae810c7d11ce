#include "peer_connection_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "api/make_ref_counted.h"
#include "api/set_local_description_observer_interface.h"
#include "api/set_remote_description_observer_interface.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/video_codecs/video_decoder_factory.h"
#include "api/video_codecs/video_encoder_factory.h"
#include "rtc_base/network_constants.h"

namespace webrtc::test {

namespace {

template <class T>
T waitFor(std::future<T>& future, const char* what) {
  if (future.wait_for(kTimeout) != std::future_status::ready) {
    ADD_FAILURE() << what << " did not complete";
    return T(RTCError(RTCErrorType::INTERNAL_ERROR, std::string(what) + " timed out"));
  }
  return future.get();
}

class CreateObserver : public CreateSessionDescriptionObserver {
public:
  explicit CreateObserver(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnSuccess(SessionDescriptionInterface* desc) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(std::unique_ptr<SessionDescriptionInterface>(desc));
  }
  void OnFailure(RTCError error) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(std::move(error));
  }
  std::future<RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>>> future() { return m_promise.get_future(); }

private:
  rtc::Thread* const m_signaling;
  std::promise<RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>>> m_promise;
};

class SetObserver : public SetSessionDescriptionObserver {
public:
  explicit SetObserver(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnSuccess() override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(RTCError::OK());
  }
  void OnFailure(RTCError error) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(std::move(error));
  }
  std::future<RTCError> future() { return m_promise.get_future(); }

private:
  rtc::Thread* const m_signaling;
  std::promise<RTCError> m_promise;
};

class SetLocalObserver : public SetLocalDescriptionObserverInterface {
public:
  explicit SetLocalObserver(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnSetLocalDescriptionComplete(RTCError error) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(std::move(error));
  }
  std::future<RTCError> future() { return m_promise.get_future(); }

private:
  rtc::Thread* const m_signaling;
  std::promise<RTCError> m_promise;
};

class SetRemoteObserver : public SetRemoteDescriptionObserverInterface {
public:
  explicit SetRemoteObserver(rtc::Thread* signaling) : m_signaling(signaling) {}
  void OnSetRemoteDescriptionComplete(RTCError error) override {
    EXPECT_TRUE(m_signaling->IsCurrent());
    m_promise.set_value(std::move(error));
  }
  std::future<RTCError> future() { return m_promise.get_future(); }

private:
  rtc::Thread* const m_signaling;
  std::promise<RTCError> m_promise;
};

RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> createSdp(
    rtc::Thread* signaling, PeerConnectionInterface& pc, bool offer,
    const PeerConnectionInterface::RTCOfferAnswerOptions& options) {
  auto observer = rtc::make_ref_counted<CreateObserver>(signaling);
  auto future = observer->future();
  if (offer) {
    pc.CreateOffer(observer.get(), options);
  } else {
    pc.CreateAnswer(observer.get(), options);
  }
  return waitFor(future, offer ? "CreateOffer" : "CreateAnswer");
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

int CountThreads() {
  int count = 0;
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

PeerConnectionInterface::RTCConfiguration LoopbackConfiguration() {
  PeerConnectionInterface::RTCConfiguration config;
  config.bundle_policy = PeerConnectionInterface::kBundlePolicyMaxBundle;
  config.rtcp_mux_policy = PeerConnectionInterface::kRtcpMuxPolicyRequire;
  config.tcp_candidate_policy = PeerConnectionInterface::kTcpCandidatePolicyDisabled;
  return config;
}

rtc::scoped_refptr<PeerConnectionFactoryInterface> CreateLoopbackFactory(rtc::Thread* signaling) {
  auto factory = CreatePeerConnectionFactory(nullptr, nullptr, signaling, CreateDefaultTaskQueueFactory(), nullptr,
                                             nullptr, nullptr);
  if (!factory) return factory;
  PeerConnectionFactoryInterface::Options options;
  options.network_ignore_mask =
      rtc::ADAPTER_TYPE_ETHERNET | rtc::ADAPTER_TYPE_WIFI | rtc::ADAPTER_TYPE_CELLULAR | rtc::ADAPTER_TYPE_VPN;
  factory->SetOptions(options);
  return factory;
}

// --- RecordingObserver

void RecordingObserver::check() {
  if (!m_signaling->IsCurrent()) {
    ++m_wrongThread;
    ADD_FAILURE() << "observer called off the signaling thread";
  }
}

void RecordingObserver::OnSignalingChange(PeerConnectionInterface::SignalingState state) {
  {
    std::lock_guard lock(m_mutex);
    check();
    m_signalingStates.push_back(state);
  }
  if (signalingSink) signalingSink(state);
}

void RecordingObserver::OnDataChannel(rtc::scoped_refptr<DataChannelInterface> channel) {
  {
    std::lock_guard lock(m_mutex);
    check();
    m_remoteChannels.push_back(channel);
  }
  if (channelSink) channelSink(channel);
}

void RecordingObserver::OnRenegotiationNeeded() {
  std::lock_guard lock(m_mutex);
  check();
  ++m_renegotiations;
}

void RecordingObserver::OnIceConnectionChange(PeerConnectionInterface::IceConnectionState state) {
  std::lock_guard lock(m_mutex);
  check();
  m_iceStates.push_back(state);
}

void RecordingObserver::OnConnectionChange(PeerConnectionInterface::PeerConnectionState state) {
  std::lock_guard lock(m_mutex);
  check();
  m_connectionStates.push_back(state);
}

void RecordingObserver::OnIceGatheringChange(PeerConnectionInterface::IceGatheringState state) {
  std::lock_guard lock(m_mutex);
  check();
  m_gatheringStates.push_back(state);
}

void RecordingObserver::OnIceCandidate(const IceCandidateInterface* candidate) {
  {
    std::lock_guard lock(m_mutex);
    check();
    m_candidates.push_back(candidate->candidate());
  }
  if (candidateSink) candidateSink(*candidate);
}

std::vector<PeerConnectionInterface::SignalingState> RecordingObserver::signalingStates() const {
  std::lock_guard lock(m_mutex);
  return m_signalingStates;
}

std::vector<PeerConnectionInterface::IceConnectionState> RecordingObserver::iceStates() const {
  std::lock_guard lock(m_mutex);
  return m_iceStates;
}

std::vector<PeerConnectionInterface::PeerConnectionState> RecordingObserver::connectionStates() const {
  std::lock_guard lock(m_mutex);
  return m_connectionStates;
}

std::vector<PeerConnectionInterface::IceGatheringState> RecordingObserver::gatheringStates() const {
  std::lock_guard lock(m_mutex);
  return m_gatheringStates;
}

std::vector<cricket::Candidate> RecordingObserver::candidates() const {
  std::lock_guard lock(m_mutex);
  return m_candidates;
}

std::vector<rtc::scoped_refptr<DataChannelInterface>> RecordingObserver::remoteChannels() const {
  std::lock_guard lock(m_mutex);
  return m_remoteChannels;
}

int RecordingObserver::renegotiationsNeeded() const {
  std::lock_guard lock(m_mutex);
  return m_renegotiations;
}

int RecordingObserver::wrongThreadCalls() const {
  std::lock_guard lock(m_mutex);
  return m_wrongThread;
}

bool RecordingObserver::connected() const {
  std::lock_guard lock(m_mutex);
  return !m_connectionStates.empty() &&
         m_connectionStates.back() == PeerConnectionInterface::PeerConnectionState::kConnected;
}

// --- RecordingChannelObserver

void RecordingChannelObserver::OnStateChange() {
  std::lock_guard lock(m_mutex);
  if (!m_signaling->IsCurrent()) ++m_wrongThread;
  m_states.push_back(m_channel->state());
}

void RecordingChannelObserver::OnMessage(const DataBuffer& buffer) {
  std::lock_guard lock(m_mutex);
  if (!m_signaling->IsCurrent()) ++m_wrongThread;
  m_messages.push_back(Message{buffer.binary, std::string(buffer.data.data<char>(), buffer.size())});
}

std::vector<DataChannelInterface::DataState> RecordingChannelObserver::states() const {
  std::lock_guard lock(m_mutex);
  return m_states;
}

std::vector<RecordingChannelObserver::Message> RecordingChannelObserver::messages() const {
  std::lock_guard lock(m_mutex);
  return m_messages;
}

size_t RecordingChannelObserver::messageCount() const {
  std::lock_guard lock(m_mutex);
  return m_messages.size();
}

int RecordingChannelObserver::wrongThreadCalls() const {
  std::lock_guard lock(m_mutex);
  return m_wrongThread;
}

// --- one-call helpers

RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> CreateOffer(
    rtc::Thread* signaling, PeerConnectionInterface& pc, const PeerConnectionInterface::RTCOfferAnswerOptions& options) {
  return createSdp(signaling, pc, true, options);
}

RTCErrorOr<std::unique_ptr<SessionDescriptionInterface>> CreateAnswer(rtc::Thread* signaling,
                                                                      PeerConnectionInterface& pc) {
  return createSdp(signaling, pc, false, {});
}

RTCError SetLocal(rtc::Thread* signaling, PeerConnectionInterface& pc, std::unique_ptr<SessionDescriptionInterface> d) {
  auto observer = rtc::make_ref_counted<SetObserver>(signaling);
  auto future = observer->future();
  pc.SetLocalDescription(observer.get(), d.release());
  return waitFor(future, "SetLocalDescription");
}

RTCError SetRemote(rtc::Thread* signaling, PeerConnectionInterface& pc,
                   std::unique_ptr<SessionDescriptionInterface> d) {
  auto observer = rtc::make_ref_counted<SetObserver>(signaling);
  auto future = observer->future();
  pc.SetRemoteDescription(observer.get(), d.release());
  return waitFor(future, "SetRemoteDescription");
}

RTCError SetLocalWithInterface(rtc::Thread* signaling, PeerConnectionInterface& pc,
                               std::unique_ptr<SessionDescriptionInterface> d) {
  auto observer = rtc::make_ref_counted<SetLocalObserver>(signaling);
  auto future = observer->future();
  pc.SetLocalDescription(std::move(d), observer);
  return waitFor(future, "SetLocalDescription");
}

RTCError SetRemoteWithInterface(rtc::Thread* signaling, PeerConnectionInterface& pc,
                                std::unique_ptr<SessionDescriptionInterface> d) {
  auto observer = rtc::make_ref_counted<SetRemoteObserver>(signaling);
  auto future = observer->future();
  pc.SetRemoteDescription(std::move(d), observer);
  return waitFor(future, "SetRemoteDescription");
}

RTCError AddCandidate(rtc::Thread* signaling, PeerConnectionInterface& pc,
                      std::unique_ptr<IceCandidateInterface> candidate) {
  auto promise = std::make_shared<std::promise<RTCError>>();
  auto future = promise->get_future();
  pc.AddIceCandidate(std::move(candidate), [signaling, promise](RTCError error) {
    EXPECT_TRUE(signaling->IsCurrent());
    promise->set_value(std::move(error));
  });
  return waitFor(future, "AddIceCandidate");
}

std::string ToText(const SessionDescriptionInterface& desc) {
  std::string text;
  EXPECT_TRUE(desc.ToString(&text));
  return text;
}

std::string IceUfrag(const std::string& sdp) {
  const std::string key = "a=ice-ufrag:";
  const size_t at = sdp.find(key);
  if (at == std::string::npos) return {};
  const size_t end = sdp.find_first_of("\r\n", at);
  return sdp.substr(at + key.size(), end - at - key.size());
}

// --- LoopbackPair

LoopbackPair::LoopbackPair(const PeerConnectionInterface::RTCConfiguration& config)
    : m_signaling(rtc::Thread::Create()) {
  m_signaling->SetName("test-signaling", nullptr);
  m_signaling->Start();
  m_factory = CreateLoopbackFactory(m_signaling.get());
  if (!m_factory) {
    ADD_FAILURE() << "no peer-connection factory";
    return;
  }
  for (Peer* peer : {&a, &b}) {
    peer->observer = std::make_unique<RecordingObserver>(m_signaling.get());
    Peer* far = &other(*peer);
    peer->observer->candidateSink = [this, far](const IceCandidateInterface& candidate) { forward(*far, candidate); };
    auto created = m_factory->CreatePeerConnectionOrError(config, PeerConnectionDependencies(peer->observer.get()));
    if (!created.ok()) {
      ADD_FAILURE() << created.error().message();
      continue;
    }
    peer->pc = created.MoveValue();
  }
}

LoopbackPair::~LoopbackPair() {
  for (Peer* peer : {&a, &b}) {
    if (peer->pc) peer->pc->Close();
  }
  // Pending candidates are only touched on the signaling thread.
  m_signaling->BlockingCall([this] {
    a.pendingCandidates.clear();
    b.pendingCandidates.clear();
  });
  a.pc = nullptr;
  b.pc = nullptr;
  m_factory = nullptr;
  m_signaling->Stop();
}

void LoopbackPair::forward(Peer& to, const IceCandidateInterface& candidate) {
  std::string text;
  candidate.ToString(&text);
  SdpParseError error;
  std::unique_ptr<IceCandidateInterface> copy(
      CreateIceCandidate(candidate.sdp_mid(), candidate.sdp_mline_index(), text, &error));
  if (!copy) {
    ADD_FAILURE() << "local candidate does not parse: " << text << ": " << error.description;
    return;
  }
  if (!to.pc || to.pc->remote_description() == nullptr) {
    to.pendingCandidates.push_back(std::move(copy));
    return;
  }
  to.pc->AddIceCandidate(std::move(copy), [&to](RTCError result) {
    if (!result.ok()) {
      ++to.candidateErrors;
      ADD_FAILURE() << "candidate refused: " << result.message();
    }
  });
}

void LoopbackPair::flushPending(Peer& peer) {
  m_signaling->BlockingCall([&] {
    auto pending = std::move(peer.pendingCandidates);
    peer.pendingCandidates.clear();
    for (auto& candidate : pending) {
      peer.pc->AddIceCandidate(std::move(candidate), [&peer](RTCError result) {
        if (!result.ok()) {
          ++peer.candidateErrors;
          ADD_FAILURE() << "candidate refused: " << result.message();
        }
      });
    }
  });
}

LoopbackPair::Round LoopbackPair::Negotiate(Peer& offerer, const PeerConnectionInterface::RTCOfferAnswerOptions& options) {
  Peer& answerer = other(offerer);
  Round round;
  auto offer = CreateOffer(signaling(), *offerer.pc, options);
  if (!offer.ok()) {
    ADD_FAILURE() << "CreateOffer: " << offer.error().message();
    return round;
  }
  round.offer = ToText(*offer.value());
  EXPECT_TRUE(SetLocal(signaling(), *offerer.pc, offer.MoveValue()).ok());

  // Across the wire as text, as the call core sends it.
  SdpParseError error;
  auto remoteOffer = CreateSessionDescription(SdpType::kOffer, round.offer, &error);
  EXPECT_NE(remoteOffer, nullptr) << error.description;
  const RTCError setRemote = SetRemoteWithInterface(signaling(), *answerer.pc, std::move(remoteOffer));
  EXPECT_TRUE(setRemote.ok()) << setRemote.message();
  flushPending(answerer);

  auto answer = CreateAnswer(signaling(), *answerer.pc);
  if (!answer.ok()) {
    ADD_FAILURE() << "CreateAnswer: " << answer.error().message();
    return round;
  }
  round.answer = ToText(*answer.value());
  const RTCError setLocal = SetLocalWithInterface(signaling(), *answerer.pc, answer.MoveValue());
  EXPECT_TRUE(setLocal.ok()) << setLocal.message();

  auto remoteAnswer = CreateSessionDescription(SdpType::kAnswer, round.answer, &error);
  EXPECT_NE(remoteAnswer, nullptr) << error.description;
  const RTCError setAnswer = SetRemote(signaling(), *offerer.pc, std::move(remoteAnswer));
  EXPECT_TRUE(setAnswer.ok()) << setAnswer.message();
  flushPending(offerer);
  return round;
}

bool LoopbackPair::WaitConnected() {
  return WaitUntil([this] {
    return a.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected &&
           b.pc->peer_connection_state() == PeerConnectionInterface::PeerConnectionState::kConnected;
  });
}

}  // namespace webrtc::test
