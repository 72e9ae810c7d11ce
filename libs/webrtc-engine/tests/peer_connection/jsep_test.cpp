// Session descriptions, ICE candidates and ICE server URLs as text: what
// parses, what the parsed value says, and the error for what does not.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "api/jsep.h"
#include "api/peer_connection_interface.h"
#include "peer_connection/candidate_attribute.h"
#include "peer_connection/ice_server_urls.h"
#include "peer_connection/operations_chain.h"
#include "peer_connection/sdp_summary.h"

namespace webrtc {
namespace {

// A data-channel offer as webrtcbin writes it (LF line ends on purpose: both
// are accepted).
const std::string kOffer =
    "v=0\n"
    "o=- 4317395384262155203 0 IN IP4 0.0.0.0\n"
    "s=-\n"
    "t=0 0\n"
    "a=ice-options:trickle\n"
    "a=group:BUNDLE 0 1\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 111\n"
    "c=IN IP4 0.0.0.0\n"
    "a=setup:actpass\n"
    "a=ice-ufrag:abcdEFGHijklMNOP\n"
    "a=ice-pwd:0123456789abcdef0123456789abcdef\n"
    "a=rtcp-mux\n"
    "a=mid:0\n"
    "a=recvonly\n"
    "a=rtpmap:111 OPUS/48000/2\n"
    "a=fingerprint:sha-256 11:22:33:44\n"
    "a=candidate:1 1 UDP 2015363327 127.0.0.1 45678 typ host\n"
    "m=application 0 UDP/DTLS/SCTP webrtc-datachannel\n"
    "c=IN IP4 0.0.0.0\n"
    "a=bundle-only\n"
    "a=setup:actpass\n"
    "a=ice-ufrag:abcdEFGHijklMNOP\n"
    "a=ice-pwd:0123456789abcdef0123456789abcdef\n"
    "a=mid:1\n"
    "a=sctp-port:5000\n"
    "a=fingerprint:sha-256 11:22:33:44\n";

std::string replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(SessionDescriptionTest, ReadsTheOriginAndTheMediaSections) {
  SdpParseError error;
  std::unique_ptr<SessionDescriptionInterface> desc = CreateSessionDescription(SdpType::kOffer, kOffer, &error);
  ASSERT_NE(desc, nullptr) << error.description << " at " << error.line;
  EXPECT_EQ(desc->GetType(), SdpType::kOffer);
  EXPECT_EQ(desc->type(), "offer");
  EXPECT_EQ(desc->session_id(), "4317395384262155203");
  EXPECT_EQ(desc->session_version(), "0");
  EXPECT_EQ(desc->number_of_mediasections(), 2u);

  std::string text;
  ASSERT_TRUE(desc->ToString(&text));
  EXPECT_NE(text.find("a=mid:1\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n"));

  // The text round-trips, also through a clone.
  std::unique_ptr<SessionDescriptionInterface> again = CreateSessionDescription(SdpType::kAnswer, text, &error);
  ASSERT_NE(again, nullptr);
  std::string cloned;
  desc->Clone()->ToString(&cloned);
  EXPECT_EQ(cloned, text);
}

TEST(SessionDescriptionTest, SummaryKnowsMidsCredentialsAndRejections) {
  const auto summary = SdpSummary::Parse(kOffer, nullptr);
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->sections().size(), 2u);
  EXPECT_EQ(summary->indexOfMid("1"), 1);
  EXPECT_EQ(summary->indexOfMid("7"), -1);
  EXPECT_EQ(summary->firstIceUfrag(), "abcdEFGHijklMNOP");
  EXPECT_TRUE(summary->sections()[1].bundleOnly);
  EXPECT_FALSE(summary->sections()[1].rejected());
  EXPECT_TRUE(summary->trickle());
  EXPECT_EQ(summary->CheckUsable(), std::nullopt);

  const std::string restarted = SdpSummary::ReplaceIceCredentials(kOffer, "NEWufragNEWufrag", "newpwd" + std::string(26, 'x'));
  const auto after = SdpSummary::Parse(restarted, nullptr);
  ASSERT_TRUE(after);
  for (const auto& section : after->sections()) {
    EXPECT_EQ(section.iceUfrag, "NEWufragNEWufrag");
    EXPECT_EQ(section.icePwd, "newpwd" + std::string(26, 'x'));
  }
  EXPECT_EQ(restarted.find("abcdEFGH"), std::string::npos);
}

TEST(SessionDescriptionTest, RollbackNeedsNoText) {
  std::unique_ptr<SessionDescriptionInterface> desc = CreateSessionDescription(SdpType::kRollback, "");
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->type(), "rollback");
}

TEST(SessionDescriptionTest, TypeNamesRoundTrip) {
  for (SdpType type : {SdpType::kOffer, SdpType::kPrAnswer, SdpType::kAnswer, SdpType::kRollback}) {
    EXPECT_EQ(SdpTypeFromString(SdpTypeToString(type)), type);
  }
  EXPECT_EQ(SdpTypeFromString("bogus"), absl::nullopt);
  SdpParseError error;
  EXPECT_EQ(CreateSessionDescription("bogus", kOffer, &error), nullptr);
  EXPECT_EQ(error.line, "bogus");
  std::unique_ptr<SessionDescriptionInterface> old(CreateSessionDescription("answer", kOffer, &error));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->GetType(), SdpType::kAnswer);
}

struct MalformedSdp {
  const char* name;
  std::string text;
  std::string badLine;  // the line the error names
};

class MalformedSdpTest : public ::testing::TestWithParam<MalformedSdp> {};

TEST_P(MalformedSdpTest, GivesNullAndNamesTheLine) {
  const MalformedSdp& param = GetParam();
  SdpParseError error;
  EXPECT_EQ(CreateSessionDescription(SdpType::kOffer, param.text, &error), nullptr);
  EXPECT_EQ(error.line, param.badLine);
  EXPECT_FALSE(error.description.empty());
  // Without an error record it still fails cleanly.
  EXPECT_EQ(CreateSessionDescription(SdpType::kOffer, param.text), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedSdpTest,
    ::testing::Values(
        MalformedSdp{"Empty", "", ""},
        MalformedSdp{"NotSdp", "hello world", "hello world"},
        MalformedSdp{"WrongVersion", replace(kOffer, "v=0", "v=1"), "v=1"},
        MalformedSdp{"NoOrigin", replace(kOffer, "o=- 4317395384262155203 0 IN IP4 0.0.0.0\n", ""), "s=-"},
        MalformedSdp{"ShortOrigin", replace(kOffer, "o=- 4317395384262155203 0 IN IP4 0.0.0.0", "o=- 1 2"),
                     "o=- 1 2"},
        MalformedSdp{"NoTiming", replace(kOffer, "t=0 0\n", ""), "m=audio 9 UDP/TLS/RTP/SAVPF 111"},
        MalformedSdp{"MediaWithoutFormats", replace(kOffer, "m=audio 9 UDP/TLS/RTP/SAVPF 111", "m=audio 9"),
                     "m=audio 9"},
        MalformedSdp{"MediaBadPort", replace(kOffer, "m=audio 9 ", "m=audio 99999 "),
                     "m=audio 99999 UDP/TLS/RTP/SAVPF 111"},
        MalformedSdp{"NoEquals", replace(kOffer, "a=rtcp-mux", "rtcp-mux"), "rtcp-mux"},
        MalformedSdp{"UpperCaseType", replace(kOffer, "a=rtcp-mux", "A=rtcp-mux"), "A=rtcp-mux"},
        MalformedSdp{"EmptyMid", replace(kOffer, "a=mid:0", "a=mid:"), "a=mid:"},
        MalformedSdp{"BadFingerprint", replace(kOffer, "a=fingerprint:sha-256 11:22:33:44\na=candidate",
                                               "a=fingerprint:sha-256\na=candidate"),
                     "a=fingerprint:sha-256"},
        MalformedSdp{"BadCandidate", replace(kOffer, "45678 typ host", "45678 typ nowhere"),
                     "a=candidate:1 1 UDP 2015363327 127.0.0.1 45678 typ nowhere"},
        MalformedSdp{"BadConnection", replace(kOffer, "c=IN IP4 0.0.0.0\na=setup", "c=IN\na=setup"), "c=IN"}),
    [](const ::testing::TestParamInfo<MalformedSdp>& info) { return info.param.name; });

TEST(SessionDescriptionTest, UsabilityNamesWhatIsMissing) {
  struct Case {
    std::string text;
    std::string problem;
  };
  const Case cases[] = {
      {replace(kOffer, "a=mid:0\n", ""), "no a=mid"},
      {replace(replace(kOffer, "a=ice-ufrag:abcdEFGHijklMNOP\n", ""), "a=ice-ufrag:abcdEFGHijklMNOP\n", ""),
       "no ICE credentials"},
      {replace(replace(kOffer, "a=fingerprint:sha-256 11:22:33:44\n", ""), "a=fingerprint:sha-256 11:22:33:44\n", ""),
       "no DTLS fingerprint"},
      {replace(kOffer, "a=mid:1", "a=mid:0"), "used twice"},
  };
  for (const Case& c : cases) {
    const auto summary = SdpSummary::Parse(c.text, nullptr);
    ASSERT_TRUE(summary);
    const auto problem = summary->CheckUsable();
    ASSERT_TRUE(problem) << c.problem;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
  }
}

struct CandidateCase {
  const char* name;
  std::string text;
  std::string type;
  std::string protocol;
  std::string host;
  int port;
  std::string relatedHost;
  std::string tcptype;
};

class CandidateTextTest : public ::testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateTextTest, ParsesAndRoundTrips) {
  const CandidateCase& param = GetParam();
  SdpParseError error;
  std::unique_ptr<IceCandidateInterface> candidate(CreateIceCandidate("0", 0, param.text, &error));
  ASSERT_NE(candidate, nullptr) << error.description;
  const cricket::Candidate& parsed = candidate->candidate();
  EXPECT_EQ(parsed.type(), param.type);
  EXPECT_EQ(parsed.protocol(), param.protocol);
  EXPECT_EQ(parsed.address().port(), param.port);
  const std::string host = parsed.address().ipaddr().IsNil() ? parsed.address().hostname()
                                                              : parsed.address().ipaddr().ToString();
  EXPECT_EQ(host, param.host);
  EXPECT_EQ(parsed.related_address().ipaddr().ToString(), param.relatedHost);
  EXPECT_EQ(parsed.tcptype(), param.tcptype);
  EXPECT_EQ(parsed.transport_name(), "0");
  EXPECT_EQ(candidate->sdp_mid(), "0");
  EXPECT_EQ(candidate->sdp_mline_index(), 0);

  std::string text;
  ASSERT_TRUE(candidate->ToString(&text));
  EXPECT_TRUE(text.starts_with("candidate:"));
  std::unique_ptr<IceCandidateInterface> again(CreateIceCandidate("0", 0, "a=" + text, &error));
  ASSERT_NE(again, nullptr) << error.description;
  EXPECT_TRUE(again->candidate().IsEquivalent(parsed));
  EXPECT_EQ(again->candidate().priority(), parsed.priority());
  EXPECT_EQ(again->candidate().foundation(), parsed.foundation());
  EXPECT_EQ(again->candidate().username(), parsed.username());
  EXPECT_EQ(again->candidate().related_address(), parsed.related_address());
}

INSTANTIATE_TEST_SUITE_P(
    Table, CandidateTextTest,
    ::testing::Values(
        CandidateCase{"HostFromLibnice", "candidate:1 1 UDP 2015363327 127.0.0.1 45678 typ host", "local", "udp",
                      "127.0.0.1", 45678, "", ""},
        CandidateCase{"HostWithExtensions",
                      "candidate:4234997325 1 udp 2043278322 192.168.0.56 44323 typ host generation 0 ufrag Ab12 "
                      "network-id 3 network-cost 10",
                      "local", "udp", "192.168.0.56", 44323, "", ""},
        CandidateCase{"ServerReflexive",
                      "candidate:842163049 1 udp 1677729535 203.0.113.7 61021 typ srflx raddr 10.0.0.2 rport 61021",
                      "stun", "udp", "203.0.113.7", 61021, "10.0.0.2", ""},
        CandidateCase{"Relay", "candidate:3 1 udp 41885439 198.51.100.9 3478 typ relay raddr 203.0.113.7 rport 5000",
                      "relay", "udp", "198.51.100.9", 3478, "203.0.113.7", ""},
        CandidateCase{"TcpPassive", "candidate:5 1 TCP 1015021823 127.0.0.1 9100 typ host tcptype passive", "local",
                      "tcp", "127.0.0.1", 9100, "", "passive"},
        CandidateCase{"Ipv6", "candidate:7 1 udp 2122262783 2001:db8::1 50000 typ host", "local", "udp",
                      "2001:db8::1", 50000, "", ""},
        CandidateCase{"MdnsName", "candidate:8 1 udp 2122262783 4f1e7c3a-1b2c.local 50001 typ host", "local", "udp",
                      "4f1e7c3a-1b2c.local", 50001, "", ""},
        CandidateCase{"PeerReflexive", "candidate:9 2 udp 1845501695 10.1.1.1 6000 typ prflx raddr 0.0.0.0 rport 0",
                      "prflx", "udp", "10.1.1.1", 6000, "0.0.0.0", ""}),
    [](const ::testing::TestParamInfo<CandidateCase>& info) { return info.param.name; });

TEST(CandidateTextTest, BadTextGivesNullAndTheReason) {
  const std::string cases[] = {
      "",
      "candidate:",
      "foundation 1 udp 1 127.0.0.1 5000 typ host",
      "candidate:1 1 udp 1 127.0.0.1 5000 typ",
      "candidate:1 0 udp 1 127.0.0.1 5000 typ host",
      "candidate:1 1 sctp 1 127.0.0.1 5000 typ host",
      "candidate:1 1 udp -5 127.0.0.1 5000 typ host",
      "candidate:1 1 udp 99999999999 127.0.0.1 5000 typ host",
      "candidate:1 1 udp 1 127.0.0.1 70000 typ host",
      "candidate:1 1 udp 1 127.0.0.1 5000 type host",
      "candidate:1 1 udp 1 127.0.0.1 5000 typ lan",
      "candidate:1 1 udp 1 127.0.0.1 5000 typ host generation",
      "candidate:1 1 udp 1 127.0.0.1 5000 typ srflx raddr 10.0.0.1",
      "candidate:1 1 tcp 1 127.0.0.1 5000 typ host tcptype sideways",
      "candidate:f\xc3\xb6o 1 udp 1 127.0.0.1 5000 typ host",
  };
  for (const std::string& text : cases) {
    SdpParseError error;
    std::unique_ptr<IceCandidateInterface> candidate(CreateIceCandidate("0", 0, text, &error));
    EXPECT_EQ(candidate, nullptr) << text;
    EXPECT_EQ(error.line, text);
    EXPECT_FALSE(error.description.empty()) << text;
  }
  // A good text that names no media section is refused too.
  SdpParseError error;
  EXPECT_EQ(CreateIceCandidate("", -1, "candidate:1 1 udp 1 127.0.0.1 5000 typ host", &error), nullptr);
  EXPECT_FALSE(error.description.empty());
}

TEST(CandidateTextTest, FormatsForTheIceAgent) {
  cricket::Candidate candidate;
  candidate.set_foundation("2");
  candidate.set_component(1);
  candidate.set_protocol("udp");
  candidate.set_priority(100);
  candidate.set_address(rtc::SocketAddress("127.0.0.1", 4000));
  candidate.set_type(cricket::LOCAL_PORT_TYPE);
  EXPECT_EQ(CandidateAttribute::Format(candidate, true), "candidate:2 1 UDP 100 127.0.0.1 4000 typ host generation 0");
  std::unique_ptr<IceCandidateInterface> made = CreateIceCandidate("data", 1, candidate);
  EXPECT_EQ(made->sdp_mid(), "data");
  EXPECT_EQ(made->candidate().transport_name(), "data");
}

struct ServerCase {
  const char* name;
  PeerConnectionInterface::IceServers servers;
  RTCErrorType error;
  std::string stun;
  std::vector<std::string> turn;
};

class IceServerUrlsTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(IceServerUrlsTest, ConvertsOrRefuses) {
  const ServerCase& param = GetParam();
  RTCErrorOr<IceServerUrls::Converted> converted = IceServerUrls::Convert(param.servers);
  if (param.error != RTCErrorType::NONE) {
    ASSERT_FALSE(converted.ok());
    EXPECT_EQ(converted.error().type(), param.error) << converted.error().message();
    return;
  }
  ASSERT_TRUE(converted.ok()) << converted.error().message();
  EXPECT_EQ(converted.value().stun, param.stun);
  EXPECT_EQ(converted.value().turn, param.turn);
}

PeerConnectionInterface::IceServer server(std::vector<std::string> urls, std::string user = "", std::string pass = "") {
  PeerConnectionInterface::IceServer s;
  s.urls = std::move(urls);
  s.username = std::move(user);
  s.password = std::move(pass);
  return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, IceServerUrlsTest,
    ::testing::Values(
        ServerCase{"None", {}, RTCErrorType::NONE, "", {}},
        ServerCase{"StunDefaultPort", {server({"stun:stun.example.org"})}, RTCErrorType::NONE,
                   "stun://stun.example.org:3478", {}},
        ServerCase{"FirstStunWins",
                   {server({"stun:a.example.org:19302", "stun:b.example.org"})},
                   RTCErrorType::NONE,
                   "stun://a.example.org:19302",
                   {}},
        ServerCase{"TurnCredentialsEncoded",
                   {server({"turn:turn.example.org:3478?transport=udp", "turns:[2001:db8::2]"}, "us er:1@x",
                           "p@ss/w:rd")},
                   RTCErrorType::NONE,
                   "",
                   {"turn://us%20er%3A1%40x:p%40ss%2Fw%3Ard@turn.example.org:3478?transport=udp",
                    "turns://us%20er%3A1%40x:p%40ss%2Fw%3Ard@[2001:db8::2]:5349"}},
        ServerCase{"UriField",
                   {[] {
                     PeerConnectionInterface::IceServer s;
                     s.uri = "stun:127.0.0.1:5000";
                     return s;
                   }()},
                   RTCErrorType::NONE,
                   "stun://127.0.0.1:5000",
                   {}},
        ServerCase{"NoScheme", {server({"example.org"})}, RTCErrorType::SYNTAX_ERROR, "", {}},
        ServerCase{"UnknownScheme", {server({"http:example.org"})}, RTCErrorType::SYNTAX_ERROR, "", {}},
        ServerCase{"BadPort", {server({"stun:example.org:0"})}, RTCErrorType::SYNTAX_ERROR, "", {}},
        ServerCase{"EmptyHost", {server({"stun:"})}, RTCErrorType::SYNTAX_ERROR, "", {}},
        ServerCase{"UnknownTransport", {server({"turn:example.org?transport=sctp"}, "u", "p")},
                   RTCErrorType::SYNTAX_ERROR, "", {}},
        ServerCase{"TurnWithoutCredentials", {server({"turn:example.org"})}, RTCErrorType::INVALID_PARAMETER, "",
                   {}}),
    [](const ::testing::TestParamInfo<ServerCase>& info) { return info.param.name; });

TEST(RtcConfigurationTest, IsAPlainCopyableRecord) {
  PeerConnectionInterface::RTCConfiguration config;
  config.bundle_policy = PeerConnectionInterface::kBundlePolicyMaxBundle;
  config.servers.push_back(server({"stun:example.org"}));
  config.set_audio_rtcp_report_interval_ms(2500);
  config.media_config.video.max_packet_size = 1200;
  config.combined_audio_video_bwe = true;
  PeerConnectionInterface::RTCConfiguration copy = config;
  EXPECT_EQ(copy, config);
  EXPECT_EQ(copy.audio_rtcp_report_interval_ms(), 2500);
  copy.media_config.video.max_packet_size = 1300;
  EXPECT_NE(copy, config);
  // Defaults the call core relies on.
  const PeerConnectionInterface::RTCConfiguration defaults;
  EXPECT_EQ(defaults.sdp_semantics, SdpSemantics::kUnifiedPlan);
  EXPECT_EQ(defaults.rtcp_mux_policy, PeerConnectionInterface::kRtcpMuxPolicyRequire);
  EXPECT_EQ(defaults.media_config.video.max_packet_size, 1100);
  EXPECT_EQ(defaults.ice_connection_receiving_timeout, PeerConnectionInterface::RTCConfiguration::kUndefined);
}

TEST(OperationsChainTest, RunsStepsOneAfterAnotherAndAbortsTheRest) {
  OperationsChain chain;
  std::vector<std::string> log;
  uint64_t first = 0;
  chain.Add([&](uint64_t id) { first = id, log.push_back("start 1"); },
            [&](const RTCError&) { log.push_back("abort 1"); });
  chain.Add([&](uint64_t id) { log.push_back("start 2"), chain.Finish(id); },
            [&](const RTCError&) { log.push_back("abort 2"); });
  chain.Add([&](uint64_t) { log.push_back("start 3"); }, [&](const RTCError& e) {
    log.push_back(std::string("abort 3 ") + ToString(e.type()));
  });
  chain.Add([&](uint64_t) { log.push_back("start 4"); }, [&](const RTCError&) { log.push_back("abort 4"); });
  EXPECT_EQ(log, (std::vector<std::string>{"start 1"}));
  chain.Finish(first + 100);  // a stale id changes nothing
  EXPECT_TRUE(chain.IsRunning(first));
  chain.Finish(first);
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "start 3"}));
  chain.AbortAll(RTCError(RTCErrorType::INVALID_STATE, "closed"));
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "start 2", "start 3", "abort 3 INVALID_STATE", "abort 4"}));
  EXPECT_TRUE(chain.idle());
}

}  // namespace
}  // namespace webrtc
