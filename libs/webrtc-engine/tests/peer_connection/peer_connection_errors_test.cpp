// Bad input to a live peer connection: descriptions that do not fit, bad
// candidates, bad channel options and configurations. Each gets a clear
// error, leaves the state as it was, and the connection still comes up
// afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "peer_connection_test_support.h"

namespace webrtc::test {
namespace {

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Drops every line that starts with `prefix`.
std::string withoutLines(const std::string& sdp, const std::string& prefix) {
  std::string out;
  size_t pos = 0;
  while (pos < sdp.size()) {
    const size_t end = sdp.find("\r\n", pos);
    const std::string line = sdp.substr(pos, end - pos);
    if (!line.starts_with(prefix)) out += line + "\r\n";
    pos = end + 2;
  }
  return out;
}

class PeerConnectionErrorsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(pair.a.pc && pair.b.pc);
    pair.a.pc->CreateDataChannelOrError("errors", nullptr);
    PeerConnectionInterface::RTCOfferAnswerOptions options;
    options.offer_to_receive_audio = 1;
    auto offer = CreateOffer(pair.signaling(), *pair.a.pc, options);
    ASSERT_TRUE(offer.ok());
    offerText = ToText(*offer.value());
  }

  RTCError setRemote(Peer& peer, SdpType type, const std::string& text) {
    SdpParseError error;
    auto desc = CreateSessionDescription(type, text, &error);
    if (!desc) return RTCError(RTCErrorType::SYNTAX_ERROR, error.description);
    return SetRemoteWithInterface(pair.signaling(), *peer.pc, std::move(desc));
  }

  LoopbackPair pair;
  std::string offerText;
};

TEST_F(PeerConnectionErrorsTest, UnfitRemoteDescriptionsFailAndChangeNothing) {
  struct Case {
    const char* name;
    SdpType type;
    std::string text;
    RTCErrorType error;
  };
  const Case cases[] = {
      {"AnswerWhileStable", SdpType::kAnswer, offerText, RTCErrorType::INVALID_STATE},
      {"PrAnswerWhileStable", SdpType::kPrAnswer, offerText, RTCErrorType::INVALID_STATE},
      {"RollbackWhileStable", SdpType::kRollback, "", RTCErrorType::INVALID_STATE},
      {"NoIceCredentials", SdpType::kOffer, withoutLines(withoutLines(offerText, "a=ice-ufrag"), "a=ice-pwd"),
       RTCErrorType::INVALID_PARAMETER},
      {"NoFingerprint", SdpType::kOffer, withoutLines(offerText, "a=fingerprint"), RTCErrorType::INVALID_PARAMETER},
      {"NoRtcpMux", SdpType::kOffer, withoutLines(offerText, "a=rtcp-mux"), RTCErrorType::INVALID_PARAMETER},
      {"NoMid", SdpType::kOffer, withoutLines(withoutLines(offerText, "a=mid"), "a=group"),
       RTCErrorType::INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RTCError error = setRemote(pair.b, c.type, c.text);
    EXPECT_EQ(error.type(), c.error) << error.message();
    EXPECT_FALSE(std::string(error.message()).empty());
    EXPECT_EQ(pair.b.pc->signaling_state(), PeerConnectionInterface::kStable);
    EXPECT_EQ(pair.b.pc->remote_description(), nullptr);
  }
  EXPECT_TRUE(pair.b.observer->signalingStates().empty());

  // An answer that does not match the offer is refused in have-local-offer.
  ASSERT_TRUE(SetLocal(pair.signaling(), *pair.a.pc, CreateSessionDescription(SdpType::kOffer, offerText)).ok());
  ASSERT_TRUE(setRemote(pair.b, SdpType::kOffer, offerText).ok());
  auto answer = CreateAnswer(pair.signaling(), *pair.b.pc);
  ASSERT_TRUE(answer.ok());
  const std::string answerText = ToText(*answer.value());
  const std::string mid = answerText.substr(answerText.find("a=mid:") + 6,
                                            answerText.find("\r\n", answerText.find("a=mid:")) - answerText.find("a=mid:") - 6);
  const RTCError mismatched =
      setRemote(pair.a, SdpType::kAnswer, replaceAll(answerText, "a=mid:" + mid, "a=mid:other" + mid));
  EXPECT_EQ(mismatched.type(), RTCErrorType::INVALID_PARAMETER) << mismatched.message();
  const RTCError offerInsteadOfAnswer = setRemote(pair.a, SdpType::kOffer, answerText);
  EXPECT_EQ(offerInsteadOfAnswer.type(), RTCErrorType::INVALID_STATE) << offerInsteadOfAnswer.message();
  EXPECT_EQ(pair.a.pc->signaling_state(), PeerConnectionInterface::kHaveLocalOffer);
  EXPECT_EQ(pair.a.pc->remote_description(), nullptr);

  // Nothing was lost: the right answer still connects.
  ASSERT_TRUE(SetLocalWithInterface(pair.signaling(), *pair.b.pc, answer.MoveValue()).ok());
  ASSERT_TRUE(setRemote(pair.a, SdpType::kAnswer, answerText).ok());
  for (const cricket::Candidate& candidate : pair.a.observer->candidates()) {
    AddCandidate(pair.signaling(), *pair.b.pc, CreateIceCandidate("", 0, candidate));
  }
  for (const cricket::Candidate& candidate : pair.b.observer->candidates()) {
    AddCandidate(pair.signaling(), *pair.a.pc, CreateIceCandidate("", 0, candidate));
  }
  EXPECT_TRUE(pair.WaitConnected());
}

TEST_F(PeerConnectionErrorsTest, CreateAnswerWithoutAnOfferFails) {
  auto answer = CreateAnswer(pair.signaling(), *pair.b.pc);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().type(), RTCErrorType::INVALID_STATE);
}

TEST_F(PeerConnectionErrorsTest, BadCandidatesAreRefusedAndTheGoodOnesStillConnect) {
  cricket::Candidate candidate;
  candidate.set_foundation("1");
  candidate.set_component(1);
  candidate.set_protocol("udp");
  candidate.set_priority(2015363327);
  candidate.set_address(rtc::SocketAddress("127.0.0.1", 9));
  candidate.set_type(cricket::LOCAL_PORT_TYPE);

  // Before any remote description.
  EXPECT_EQ(AddCandidate(pair.signaling(), *pair.b.pc, CreateIceCandidate("", 0, candidate)).type(),
            RTCErrorType::INVALID_STATE);
  EXPECT_FALSE(pair.b.pc->AddIceCandidate(CreateIceCandidate("", 0, candidate).get()));
  EXPECT_EQ(AddCandidate(pair.signaling(), *pair.b.pc, nullptr).type(), RTCErrorType::INVALID_PARAMETER);

  pair.Negotiate(pair.a);
  struct Case {
    const char* name;
    std::string mid;
    int index;
    std::string ufrag;
  };
  const Case cases[] = {
      {"UnknownMid", "nope", 0, ""},
      {"IndexOutOfRange", "", 7, ""},
      {"OldCredentials", "", 0, "staleufrag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cricket::Candidate bad = candidate;
    bad.set_username(c.ufrag);
    const RTCError error = AddCandidate(pair.signaling(), *pair.b.pc, CreateIceCandidate(c.mid, c.index, bad));
    EXPECT_EQ(error.type(), RTCErrorType::INVALID_PARAMETER) << error.message();
    EXPECT_FALSE(pair.b.pc->AddIceCandidate(CreateIceCandidate(c.mid, c.index, bad).get()));
  }
  // Garbage text never becomes a candidate at all.
  SdpParseError parseError;
  EXPECT_EQ(CreateIceCandidate("0", 0, "candidate:garbage", &parseError), nullptr);
  EXPECT_EQ(parseError.line, "candidate:garbage");
  // A removal of known candidates is accepted.
  EXPECT_TRUE(pair.b.pc->RemoveIceCandidates({candidate}));

  EXPECT_TRUE(pair.WaitConnected());
  EXPECT_EQ(pair.a.candidateErrors + pair.b.candidateErrors, 0);
}

TEST_F(PeerConnectionErrorsTest, BadDataChannelOptionsAreRefused) {
  struct Case {
    const char* name;
    DataChannelInit init;
    RTCErrorType error;
  };
  DataChannelInit negotiatedWithoutId;
  negotiatedWithoutId.negotiated = true;
  DataChannelInit bothLimits;
  bothLimits.maxRetransmits = 1;
  bothLimits.maxRetransmitTime = 100;
  DataChannelInit idTooLarge;
  idTooLarge.negotiated = true;
  idTooLarge.id = 65535;
  DataChannelInit negativeRetransmits;
  negativeRetransmits.maxRetransmits = -1;
  // The offer made in SetUp created the association: webrtcbin takes id 0
  // only from now on.
  DataChannelInit taken;
  taken.negotiated = true;
  taken.id = 0;
  ASSERT_TRUE(pair.a.pc->CreateDataChannelOrError("taken", &taken).ok());
  DataChannelInit afterTheOffer;
  afterTheOffer.negotiated = true;
  afterTheOffer.id = 4;
  const Case cases[] = {
      {"NegotiatedWithoutId", negotiatedWithoutId, RTCErrorType::INVALID_PARAMETER},
      {"BothLimits", bothLimits, RTCErrorType::INVALID_PARAMETER},
      {"IdTooLarge", idTooLarge, RTCErrorType::INVALID_RANGE},
      {"NegativeRetransmits", negativeRetransmits, RTCErrorType::INVALID_RANGE},
      {"IdInUse", taken, RTCErrorType::INVALID_PARAMETER},
      {"NegotiatedAfterTheFirstOffer", afterTheOffer, RTCErrorType::UNSUPPORTED_OPERATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto created = pair.a.pc->CreateDataChannelOrError("bad", &c.init);
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().type(), c.error) << created.error().message();
  }
}

TEST(PeerConnectionConfigurationTest, BadConfigurationsAreRefused) {
  auto signaling = rtc::Thread::Create();
  signaling->Start();
  auto factory = CreateLoopbackFactory(signaling.get());
  ASSERT_TRUE(factory);
  RecordingObserver observer(signaling.get());

  struct Case {
    const char* name;
    PeerConnectionInterface::RTCConfiguration config;
    RTCErrorType error;
  };
  auto withServer = [](std::vector<std::string> urls, std::string user = "") {
    auto config = LoopbackConfiguration();
    PeerConnectionInterface::IceServer server;
    server.urls = std::move(urls);
    server.username = user;
    server.password = user;
    config.servers.push_back(server);
    return config;
  };
  auto planB = LoopbackConfiguration();
  planB.sdp_semantics = SdpSemantics::kPlanB_DEPRECATED;
  const Case cases[] = {
      {"BadStunUrl", withServer({"stun:"}), RTCErrorType::SYNTAX_ERROR},
      {"TurnWithoutCredentials", withServer({"turn:127.0.0.1:3478"}), RTCErrorType::INVALID_PARAMETER},
      {"PlanB", planB, RTCErrorType::UNSUPPORTED_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto created = factory->CreatePeerConnectionOrError(c.config, PeerConnectionDependencies(&observer));
    ASSERT_FALSE(created.ok());
    EXPECT_EQ(created.error().type(), c.error) << created.error().message();
  }
  auto noObserver = factory->CreatePeerConnectionOrError(LoopbackConfiguration(), PeerConnectionDependencies(nullptr));
  EXPECT_EQ(noObserver.error().type(), RTCErrorType::INVALID_PARAMETER);

  // A good one, with servers, then changes to it.
  auto created = factory->CreatePeerConnectionOrError(withServer({"stun:127.0.0.1:3478", "turn:127.0.0.1"}, "u"),
                                                     PeerConnectionDependencies(&observer));
  ASSERT_TRUE(created.ok()) << created.error().message();
  auto pc = created.MoveValue();
  auto config = pc->GetConfiguration();
  EXPECT_EQ(config.servers.size(), 1u);
  config.bundle_policy = PeerConnectionInterface::kBundlePolicyBalanced;
  EXPECT_EQ(pc->SetConfiguration(config).type(), RTCErrorType::INVALID_MODIFICATION);
  config = pc->GetConfiguration();
  config.servers[0].urls.push_back("turn:127.0.0.2");
  EXPECT_TRUE(pc->SetConfiguration(config).ok());
  config.servers[0].urls = {"stun:127.0.0.1:3479"};
  EXPECT_EQ(pc->SetConfiguration(config).type(), RTCErrorType::UNSUPPORTED_OPERATION);
  EXPECT_EQ(pc->GetConfiguration().servers[0].urls.size(), 3u);
  pc->Close();
  pc = nullptr;
  factory = nullptr;
  EXPECT_EQ(observer.wrongThreadCalls(), 0);
}

}  // namespace
}  // namespace webrtc::test
