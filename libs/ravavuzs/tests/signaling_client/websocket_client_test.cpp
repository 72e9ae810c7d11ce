// Sessions of the signaling client against the real TLS test server: up,
// messages to the dispatcher, drops and reconnection, giving up, stopping,
// the proxy and a rejected certificate.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <regex>
#include <string>
#include <vector>

#include "signaling_client_fixture.h"
#include "test_support/connect_proxy.h"
#include "vadiz/signaling/command_send_path.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string kIdentity =
    "appVersion=1.2.3&capabilities=3B&clientType=WEB&device=test-device&locale=en_US&peerId=5&platform=DESKTOP";

class WebSocketClientTest : public SignalingClientTest {
protected:
  // Records the notifications named "n" that the dispatcher routes.
  void subscribeNotifications() {
    m_messages->subscribe(MessageCategory::Notification, "n",
                          std::make_shared<MessageDispatcher::MessageHandler<Notification>>(
                              [](MessageDispatcher::Task task) { task(); },
                              [this](const Notification& n) {
                                std::lock_guard lock(m_routedMutex);
                                m_routed.push_back(n.stamp.value_or(-1));
                              }));
  }
  std::vector<std::int64_t> routed() {
    std::lock_guard lock(m_routedMutex);
    return m_routed;
  }
  bool waitForStamp(std::int64_t stamp) {
    return waitUntil([&] { return m_messages->highestStamp() == stamp; });
  }

  std::mutex m_routedMutex;
  std::vector<std::int64_t> m_routed;
};

TEST_F(WebSocketClientTest, ConnectsDirectlyAndHandsEveryMessageToTheDispatcher) {
  auto& server = startServer();
  subscribeNotifications();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()));

  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));
  EXPECT_TRUE(m_log.contains(spdlog::level::info, "Signaling WebSocket session up"));
  EXPECT_TRUE(m_log.contains(spdlog::level::info,
                             R"(signaling::WebSocketClient SSLCertVerifyConfig: {"enabled":true,"verifyRevocation":false})"));

  ASSERT_TRUE(server.pushNotification("n", {}, 11));
  ASSERT_TRUE(server.pushNotification("n", {}, 4));
  ASSERT_TRUE(waitUntil([&] { return routed().size() == 2; }));
  EXPECT_THAT(routed(), ElementsAre(11, 4));
  EXPECT_EQ(m_messages->highestStamp(), 11);

  // The write path of the base is the client's too.
  auto sent = m_client->sendAsync(R"({"command":"x","sequence":1})", "'x' command (seq: 1)", std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return sent.is_ready(); }));
  EXPECT_NO_THROW(sent.get());
  ASSERT_TRUE(server.waitForFrames(1));
  EXPECT_EQ(server.texts().back(), R"({"command":"x","sequence":1})");

  // A stop closes normally; its session-down is only logged.
  m_client->stopAsync();
  EXPECT_EQ(server.waitForCloseCode(0), 1000);
  ASSERT_TRUE(joinWithin(*m_client));
  drainInternalQueue();
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp));
  EXPECT_TRUE(m_log.contains(spdlog::level::info, "Signaling WebSocket session down"));
  EXPECT_THAT(plannedDelays(), ::testing::IsEmpty());
  EXPECT_EQ(server.upgradeRequests().size(), 1u);
}

// The typed send path writes through the client: the command reaches the
// server as one frame and the server's answer comes back to its callback.
TEST_F(WebSocketClientTest, CommandsTravelThroughTheSendPathAndAreAnswered) {
  auto& server = startServer();
  server.setCommandHandler([&server](const auto& command) {
    return std::vector<std::string>{server.responseFor(command, R"("hasMore":false,"totalCount":0)")};
  });
  m_client = makeClient(testConfig(m_pki.caCertificatePem()));
  CommandSendPath sendPath(m_owner, *m_executor, *m_messages);
  sendPath.setSignaling(m_client);

  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  std::promise<bool> sent;
  std::promise<std::int64_t> answered;
  CommandCallbacks<GetWaitingHallCommand> callbacks;
  callbacks.onSent = [&sent](bool written) { sent.set_value(written); };
  callbacks.onResponse = [&answered](const GetWaitingHallResponse& response) {
    answered.set_value(response.sequence.value_or(-1));
  };
  GetWaitingHallCommand command;
  command.count = 20;
  auto futures = sendPath.sendAsync(command, std::move(callbacks));

  auto sentFuture = sent.get_future();
  auto answeredFuture = answered.get_future();
  ASSERT_EQ(sentFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(sentFuture.get());
  ASSERT_EQ(answeredFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answeredFuture.get(), 1);
  ASSERT_EQ(server.commands().size(), 1u);
  EXPECT_EQ(server.commands().front().name, "get-waiting-hall");
  EXPECT_THAT(server.commands().front().text, HasSubstr(R"("count":20)"));

  m_client->stopAsync();
  ASSERT_TRUE(joinWithin(*m_client));
  drainInternalQueue();
}

TEST_F(WebSocketClientTest, ConnectsThroughTheProxy) {
  // Through the proxy the URL's first resolved address is the tunnel's
  // target, so the server is named by its address.
  auto& server = startServer("127.0.0.1");
  test_support::ConnectProxy proxy;
  subscribeNotifications();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()), {}, proxy.address(), proxy.port());

  m_client->connect(std_utils::URL(server.url("/ws?room=7")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));
  ASSERT_TRUE(proxy.waitForRequests(1));
  EXPECT_THAT(proxy.requests().front(),
              HasSubstr("CONNECT 127.0.0.1:" + std::to_string(server.port()) + " HTTP/1.1\r\n"));
  EXPECT_EQ(proxy.tunnelCount(), 1u);
  ASSERT_EQ(server.upgradeRequests().size(), 1u);
  EXPECT_EQ(server.upgradeRequests().front().target, "/ws?" + kIdentity + "&room=7&version=5");

  ASSERT_TRUE(server.pushNotification("n", {}, 3));
  ASSERT_TRUE(waitUntil([&] { return routed().size() == 1; }));

  // A dropped tunnel is re-established through the proxy as well.
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(m_connections.waitForCount(3));
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp, kDown, kUp));
  EXPECT_EQ(proxy.tunnelCount(), 2u);
  EXPECT_EQ(server.upgradeRequests().back().target,
            "/ws?" + kIdentity + "&recoverTs=3&room=7&tgt=retry&version=5");
}

TEST_F(WebSocketClientTest, ReconnectsAtOnceWithTheHighestStampAfterEachDrop) {
  auto& server = startServer();
  subscribeNotifications();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()));
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  // Before any stamped message the stamp is 0.
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(m_connections.waitForCount(3));
  EXPECT_EQ(server.upgradeRequests().at(1).target, "/ws?" + kIdentity + "&recoverTs=0&tgt=retry&version=5");

  // The highest stamp, not the last one, goes back to the server.
  ASSERT_TRUE(server.pushNotification("n", {}, 12));
  ASSERT_TRUE(server.pushNotification("n", {}, 9));
  ASSERT_TRUE(waitUntil([&] { return routed().size() == 2; }));
  ASSERT_TRUE(waitForStamp(12));
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(server.waitForConnections(3));
  ASSERT_TRUE(m_connections.waitForCount(5));
  EXPECT_EQ(server.upgradeRequests().at(2).target, "/ws?" + kIdentity + "&recoverTs=12&tgt=retry&version=5");

  // Each session-up ended its series: both drops started at once.
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp, kDown, kUp, kDown, kUp));
  EXPECT_THAT(plannedDelays(), ElementsAre("0ms", "0ms"));
  EXPECT_EQ(m_log.count("Signaling WebSocket session down; reconnecting"), 2u);

  m_client->stopAsync();
  ASSERT_TRUE(joinWithin(*m_client));
  // The call's URL itself never carries the reconnection pairs.
  EXPECT_EQ(m_client->url().target(), "/ws?" + kIdentity + "&version=5");
}

TEST_F(WebSocketClientTest, WaitsLongerAfterEachFailedAttemptAndGivesUpAfterTheWindow) {
  auto& server = startServer();
  auto config = testConfig(m_pki.caCertificatePem());
  config.reconnectInitialDelay = 8ms;
  config.reconnectMaxDelay = 32ms;
  config.reconnectTimeout = 400ms;
  m_client = makeClient(config);
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  server.setRefuseUpgrade(503);
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(m_connections.waitForLast(kGaveUp));
  // Given up: no timer, no session, so the network thread runs out of work.
  ASSERT_TRUE(joinWithin(*m_client));
  drainInternalQueue();

  const auto events = m_connections.events();
  const auto delays = plannedDelays();
  ASSERT_GE(delays.size(), 6u);
  const std::vector<std::string> expectedStart{"0ms", "8ms", "16ms", "32ms", "32ms"};
  EXPECT_EQ(std::vector<std::string>(delays.begin(), delays.begin() + 5), expectedStart);
  EXPECT_THAT(std::vector<std::string>(delays.begin() + 3, delays.end()), Each(std::string("32ms")));

  // One kDown per planned attempt, between the first session and giving up;
  // every attempt reached the server and was refused.
  ASSERT_EQ(events.size(), delays.size() + 2);
  EXPECT_EQ(events.front(), kUp);
  EXPECT_EQ(events.back(), kGaveUp);
  EXPECT_THAT(std::vector<Connection>(events.begin() + 1, events.end() - 1), Each(kDown));
  EXPECT_EQ(server.upgradeRequests().size(), delays.size() + 1);
  EXPECT_EQ(server.connectionCount(), 1u);
  for (std::size_t i = 1; i < server.upgradeRequests().size(); ++i) {
    EXPECT_EQ(server.upgradeRequests()[i].target, "/ws?" + kIdentity + "&recoverTs=0&tgt=retry&version=5");
  }

  std::size_t gaveUpLines = 0;
  for (const auto& line : m_log.lines()) {
    std::smatch match;
    static const std::regex gaveUp(
        R"(Signaling WebSocket session down; reconnection attempts timed out after (\d+)ms)");
    if (std::regex_match(line.text, match, gaveUp)) {
      ++gaveUpLines;
      EXPECT_EQ(line.level, spdlog::level::critical);
      // Giving up means the next attempt would have started past the window.
      EXPECT_GE(std::stoll(match[1]) + 32, 400);
    }
  }
  EXPECT_EQ(gaveUpLines, 1u);

  // A new connect starts over with a fresh series.
  server.setRefuseUpgrade(std::nullopt);
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));
  EXPECT_EQ(server.upgradeRequests().back().target, "/ws?" + kIdentity + "&version=5");
}

TEST_F(WebSocketClientTest, StopCancelsTheWaitingAttempt) {
  auto& server = startServer();
  auto config = testConfig(m_pki.caCertificatePem());
  // Long enough that only the stop can end the wait.
  config.reconnectInitialDelay = std::chrono::minutes(1);
  config.reconnectMaxDelay = std::chrono::minutes(1);
  config.reconnectTimeout = std::chrono::minutes(5);
  m_client = makeClient(config);
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  server.setRefuseUpgrade(403);
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(m_connections.waitForCount(3));
  ASSERT_TRUE(waitUntil([&] { return plannedDelays().size() == 2; }));
  EXPECT_THAT(plannedDelays(), ElementsAre("0ms", "60000ms"));

  m_client->stopAsync();
  ASSERT_TRUE(joinWithin(*m_client));
  drainInternalQueue();
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp, kDown, kDown));
  EXPECT_EQ(server.upgradeRequests().size(), 2u);
  EXPECT_EQ(m_log.count("Signaling WebSocket session down; reconnecting"), 1u);
}

TEST_F(WebSocketClientTest, RejectedCertificateIsReportedAndNotRetriedPastTheWindow) {
  // A certificate nobody vouches for.
  auto& server = startServer(test_support::TestPki::selfSigned(), "localhost");
  auto config = testConfig(m_pki.caCertificatePem());
  config.reconnectTimeout = 300ms;
  m_client = makeClient(config);

  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kGaveUp));
  ASSERT_TRUE(joinWithin(*m_client));
  drainInternalQueue();

  const auto events = m_connections.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), kGaveUp);
  EXPECT_THAT(std::vector<Connection>(events.begin(), events.end() - 1), Each(kDown));
  EXPECT_THAT(events, Not(Contains(kUp)));
  EXPECT_TRUE(server.upgradeRequests().empty());
  // The first session and one attempt per planned reconnection; the last
  // one's failure is where the client gave up.
  const std::size_t sessions = events.size();
  // The server notices a refused handshake after the client has moved on.
  EXPECT_TRUE(server.waitForTlsFailures(sessions));
  EXPECT_EQ(server.tlsFailureCount(), sessions);

  std::size_t handshakeErrors = 0;
  std::size_t verificationWarnings = 0;
  for (const auto& line : m_log.lines()) {
    if (line.level == spdlog::level::err && line.text.rfind("On SSL handshake: ", 0) == 0) ++handshakeErrors;
    if (line.level == spdlog::level::warn &&
        line.text.rfind("Got OpenSSL certificate verification error ", 0) == 0) {
      ++verificationWarnings;
    }
  }
  EXPECT_EQ(handshakeErrors, sessions);
  EXPECT_GE(verificationWarnings, handshakeErrors);
}

TEST_F(WebSocketClientTest, BadInputFromTheServerIsDroppedOrEndsOnlyTheSession) {
  auto& server = startServer();
  subscribeNotifications();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()));
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));

  // Text that is not a message is logged and dropped; the session stays.
  ASSERT_TRUE(server.sendText("{not json"));
  ASSERT_TRUE(server.sendText(R"({"type":"notification","notification":"n","stamp":"high"})"));
  ASSERT_TRUE(server.pushNotification("n", {}, 8));
  ASSERT_TRUE(waitUntil([&] { return routed().size() == 2; }));
  EXPECT_THAT(routed(), ElementsAre(-1, 8));
  ASSERT_TRUE(waitForStamp(8));

  // A message over the WebSocket library's limit ends the session, and the
  // client comes back on its own.
  ASSERT_TRUE(server.sendOversized(17u * 1024 * 1024));
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(m_connections.waitForCount(3));
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp, kDown, kUp));
  EXPECT_EQ(server.upgradeRequests().back().target, "/ws?" + kIdentity + "&recoverTs=8&tgt=retry&version=5");
  bool parseErrorLogged = false;
  for (const auto& line : m_log.lines()) {
    if (line.level == spdlog::level::err && line.text.rfind("On message parse: ", 0) == 0) parseErrorLogged = true;
  }
  EXPECT_TRUE(parseErrorLogged);
}

TEST_F(WebSocketClientTest, ServesTheNextCallAfterStopAndJoinWithTheStampReset) {
  auto& server = startServer();
  subscribeNotifications();
  m_client = makeClient(testConfig(m_pki.caCertificatePem()));
  m_client->connect(std_utils::URL(server.url("/ws")), "WEB", 5);
  ASSERT_TRUE(m_connections.waitForLast(kUp));
  ASSERT_TRUE(server.pushNotification("n", {}, 20));
  ASSERT_TRUE(waitForStamp(20));
  m_client->stopAsync();
  ASSERT_TRUE(joinWithin(*m_client));

  // The next call starts from a reset dispatcher: its reconnection sends 0.
  m_client->connect(std_utils::URL(server.url("/ws2")), "WEB", 6);
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(m_connections.waitForCount(2));
  ASSERT_TRUE(server.dropConnection());
  ASSERT_TRUE(server.waitForConnections(3));
  ASSERT_TRUE(m_connections.waitForCount(4));
  EXPECT_THAT(m_connections.events(), ElementsAre(kUp, kUp, kDown, kUp));
  ASSERT_EQ(server.upgradeRequests().size(), 3u);
  const std::string secondCall =
      "appVersion=1.2.3&capabilities=3B&clientType=WEB&device=test-device&locale=en_US&peerId=6&platform=DESKTOP";
  EXPECT_EQ(server.upgradeRequests()[1].target, "/ws2?" + secondCall + "&version=5");
  EXPECT_EQ(server.upgradeRequests()[2].target, "/ws2?" + secondCall + "&recoverTs=0&tgt=retry&version=5");
}

}  // namespace
}  // namespace vadiz::signaling::test
