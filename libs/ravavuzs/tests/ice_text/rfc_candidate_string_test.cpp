#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "p2p/base/candidate.h"
#include "vadiz/transport/rfc_candidate_string.h"

namespace vadiz::transport {
namespace {

struct CandidateFields {
    std::string type = "local";
    std::string protocol = "udp";
    rtc::SocketAddress address{"192.168.1.10", 50000};
    rtc::SocketAddress related{};
    std::string tcptype{};
    std::uint32_t priority = 2122260223;
    std::uint32_t generation = 0;
    std::uint16_t networkId = 0;
    std::uint16_t networkCost = 0;
    int component = 1;
};

cricket::Candidate makeCandidate(const CandidateFields& fields) {
    cricket::Candidate candidate;
    candidate.set_type(fields.type);
    candidate.set_foundation("842163049");
    candidate.set_component(fields.component);
    candidate.set_protocol(fields.protocol);
    candidate.set_priority(fields.priority);
    candidate.set_address(fields.address);
    candidate.set_related_address(fields.related);
    candidate.set_tcptype(fields.tcptype);
    candidate.set_generation(fields.generation);
    candidate.set_network_id(fields.networkId);
    candidate.set_network_cost(fields.networkCost);
    candidate.set_transport_name("0");
    return candidate;
}

struct Case {
    const char* name;
    CandidateFields fields;
    std::optional<std::string> text;
};

class RfcCandidateString : public ::testing::TestWithParam<Case> {};

TEST_P(RfcCandidateString, Text) {
    EXPECT_EQ(toRfcCandidateString(makeCandidate(GetParam().fields)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RfcCandidateString,
    ::testing::Values(
        Case{"HostEndsWithGeneration", {}, "candidate:842163049 1 udp 2122260223 192.168.1.10 50000 typ host generation 0"},
        Case{"HostNameWithoutIp",
             {.address = rtc::SocketAddress("4f2b1c9e-1d7a-4c55-9d1e-2b7f3c8a6e01.local", 61234)},
             "candidate:842163049 1 udp 2122260223 4f2b1c9e-1d7a-4c55-9d1e-2b7f3c8a6e01.local 61234 typ host "
             "generation 0"},
        Case{"ServerReflexiveHasRelatedAddress",
             {.type = "stun",
              .address = rtc::SocketAddress("203.0.113.7", 40000),
              .related = rtc::SocketAddress("192.168.1.10", 50000),
              .priority = 1686052607,
              .generation = 3},
             "candidate:842163049 1 udp 1686052607 203.0.113.7 40000 typ srflx raddr 192.168.1.10 rport 50000 "
             "generation 3"},
        Case{"RelayOverIpv6",
             {.type = "relay", .address = rtc::SocketAddress("2001:db8::1", 3478), .related = rtc::SocketAddress("::ffff:10.0.0.1", 9)},
             "candidate:842163049 1 udp 2122260223 2001:db8::1 3478 typ relay raddr ::ffff:10.0.0.1 rport 9 generation 0"},
        Case{"PeerReflexive",
             {.type = "prflx", .component = 2},
             "candidate:842163049 2 udp 2122260223 192.168.1.10 50000 typ prflx generation 0"},
        Case{"TcpWithTcpType",
             {.protocol = "tcp", .address = rtc::SocketAddress("10.0.0.2", 9), .tcptype = "passive"},
             "candidate:842163049 1 tcp 2122260223 10.0.0.2 9 typ host tcptype passive generation 0"},
        Case{"TcpWithoutTcpType",
             {.protocol = "tcp", .address = rtc::SocketAddress("10.0.0.2", 9)},
             "candidate:842163049 1 tcp 2122260223 10.0.0.2 9 typ host generation 0"},
        Case{"UdpNeverWritesTcpType",
             {.tcptype = "active"},
             "candidate:842163049 1 udp 2122260223 192.168.1.10 50000 typ host generation 0"},
        Case{"ProtocolComparedWhole",
             {.protocol = "ssltcp", .tcptype = "passive"},
             "candidate:842163049 1 ssltcp 2122260223 192.168.1.10 50000 typ host generation 0"},
        Case{"NetworkIdAndCost",
             {.networkId = 3, .networkCost = 10},
             "candidate:842163049 1 udp 2122260223 192.168.1.10 50000 typ host generation 0 network-id 3 network-cost 10"},
        Case{"NetworkCostAlone",
             {.networkCost = 999},
             "candidate:842163049 1 udp 2122260223 192.168.1.10 50000 typ host generation 0 network-cost 999"},
        Case{"FullWidthNumbers",
             {.priority = 4294967295u, .generation = 4294967295u, .networkId = 65535, .networkCost = 65535, .component = -1},
             "candidate:842163049 -1 udp 4294967295 192.168.1.10 50000 typ host generation 4294967295 network-id 65535 "
             "network-cost 65535"},
        Case{"RelatedAddressKnownOnlyByName",
             {.type = "stun", .related = rtc::SocketAddress("host.local", 5)},
             "candidate:842163049 1 udp 2122260223 192.168.1.10 50000 typ srflx raddr  rport 5 generation 0"},
        Case{"SdpNameIsNotATypeOfOurs", {.type = "host"}, std::nullopt},
        Case{"EmptyType", {.type = ""}, std::nullopt},
        Case{"TypeComparedWhole", {.type = "localhost"}, std::nullopt},
        Case{"TypeCaseMatters", {.type = "STUN"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RfcCandidateString, CandidateIsLeftAsItWas) {
    const auto candidate = makeCandidate({.type = "stun", .related = rtc::SocketAddress("10.1.1.1", 1)});
    const auto copy = candidate;
    ASSERT_TRUE(toRfcCandidateString(candidate));
    EXPECT_EQ(candidate.related_address(), copy.related_address());
    EXPECT_EQ(toRfcCandidateString(candidate), toRfcCandidateString(copy));
}

}  // namespace
}  // namespace vadiz::transport
