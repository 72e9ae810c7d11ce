// The connection URL: the endpoint's query merged with this client's
// identification and capabilities, as the server receives it.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "signaling_client_fixture.h"

namespace vadiz::signaling::test {
namespace {

struct UrlCase {
  std::string name;
  std::string endpointPathAndQuery;
  SDKInitSettings settings;
  std::string clientType;
  std::int64_t peerId;
  // What reaches the server as the upgrade's request target.
  std::string target;

  friend void PrintTo(const UrlCase& c, std::ostream* out) { *out << c.name; }
};

// The client's own pairs for the fixture's strings and the given values,
// already in key order, to splice between the endpoint's keys.
std::string ownPairs(const std::string& capabilities, const std::string& clientType, const std::string& peerId) {
  return "appVersion=1.2.3&capabilities=" + capabilities + "&clientType=" + clientType +
         "&device=test-device&locale=en_US&peerId=" + peerId + "&platform=DESKTOP&version=5";
}

SDKInitSettings firstFive() {
  SDKInitSettings settings;
  settings.capability2 = settings.capability9 = settings.capability6 = settings.capability8 =
      settings.capability10 = true;
  return settings;
}

SDKInitSettings allSix() {
  SDKInitSettings settings = firstFive();
  settings.capability15 = true;
  return settings;
}

SDKInitSettings only15() {
  SDKInitSettings settings;
  settings.capability15 = true;
  return settings;
}

class ConnectionUrlTest : public SignalingClientTest, public ::testing::WithParamInterface<UrlCase> {};

TEST_P(ConnectionUrlTest, ServerReceivesTheMergedQuery) {
  const UrlCase& c = GetParam();
  auto& server = startServer();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()), c.settings);

  m_client->connect(std_utils::URL(server.url(c.endpointPathAndQuery)), c.clientType, c.peerId);

  ASSERT_TRUE(server.waitForUpgradeRequests(1));
  EXPECT_EQ(server.upgradeRequests().front().target, c.target);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  m_client->stopAsync();
  ASSERT_TRUE(joinWithin(*m_client));
  // connect keeps the merged URL; it never gets the reconnection pairs.
  EXPECT_EQ(m_client->url().target(), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectionUrlTest,
    ::testing::Values(
        UrlCase{"NoEndpointQuery", "/ws", {}, "DESKTOP_APP", 42, "/ws?" + ownPairs("3B", "DESKTOP_APP", "42")},
        // The endpoint's keys stay; ours take over the ones we send.
        UrlCase{"EndpointKeysMerged",
                "/ws?peerId=9&version=1&zz=last&a=1&platform=OTHER",
                {},
                "WEB",
                42,
                "/ws?a=1&" + ownPairs("3B", "WEB", "42") + "&zz=last"},
        // Byte order: upper case before lower case.
        UrlCase{"AscendingByteOrder",
                "/call/ws?b=2&Z=0&_x=1",
                {},
                "WEB",
                1,
                "/call/ws?Z=0&_x=1&appVersion=1.2.3&b=2&capabilities=3B&clientType=WEB&device=test-device&locale=en_US&"
                "peerId=1&platform=DESKTOP&version=5"},
        UrlCase{"FirstFiveCapabilities", "/ws", firstFive(), "WEB", 7, "/ws?" + ownPairs("77F", "WEB", "7")},
        UrlCase{"AllCapabilities", "/ws", allSix(), "WEB", 7, "/ws?" + ownPairs("877F", "WEB", "7")},
        UrlCase{"OnlyCapability15", "/ws", only15(), "WEB", 7, "/ws?" + ownPairs("803B", "WEB", "7")},
        UrlCase{"NegativePeerId", "/ws", {}, "WEB", -9007199254740993, "/ws?" + ownPairs("3B", "WEB", "-9007199254740993")},
        // The composer's escaping: space as "+", other bytes percent-encoded.
        UrlCase{"EscapedValues",
                "/ws?token=a%2Fb%20c",
                {},
                "my type/1&2",
                0,
                "/ws?appVersion=1.2.3&capabilities=3B&clientType=my+type%2F1%262&device=test-device&locale=en_US&peerId=0&"
                "platform=DESKTOP&token=a%2Fb+c&version=5"}),
    [](const ::testing::TestParamInfo<UrlCase>& info) { return info.param.name; });

TEST(CapabilityMaskTest, AlwaysAnnouncesTheBaseNumbersAndAddsEachSwitch) {
  EXPECT_EQ(WebSocketClient::capabilityMask({}), 0x3Bu);
  struct Switch {
    bool SDKInitSettings::*member;
    unsigned number;
  };
  const Switch switches[] = {{&SDKInitSettings::capability2, 2}, {&SDKInitSettings::capability9, 9},
                             {&SDKInitSettings::capability6, 6}, {&SDKInitSettings::capability8, 8},
                             {&SDKInitSettings::capability10, 10}, {&SDKInitSettings::capability15, 15}};
  for (const auto& s : switches) {
    SDKInitSettings settings;
    settings.*s.member = true;
    EXPECT_EQ(WebSocketClient::capabilityMask(settings), 0x3Bu | (std::uint64_t{1} << s.number)) << s.number;
  }
  EXPECT_EQ(WebSocketClient::capabilityMask(allSix()), 0x877Fu);
}

}  // namespace
}  // namespace vadiz::signaling::test
