#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/websocket/error.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "recording_client.h"
#include "test_support/connect_proxy.h"
#include "test_support/log_capture.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/network/trust_evaluator.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using test_support::LogCapture;
using test_support::SignalingTestServer;
using test_support::TestPki;
using testing::RecordingClient;
using Stage = WebSocketClientBase::Stage;

bool ready(boost::future<void>& future) {
    return future.wait_for(boost::chrono::seconds(20)) == boost::future_status::ready;
}

class WebSocketClientTest : public ::testing::Test {
protected:
    WebSocketClientBase::Config config() const {
        WebSocketClientBase::Config config;
        config.connectTimeout = 5s;
        config.sslHandshakeTimeout = 5s;
        config.webSocketHandshakeTimeout = 5s;
        config.readTimeout = WebSocketClientBase::kNoReadTimeout;
        config.closeTimeout = 2s;
        config.trustEvaluator = OpenSSLTrustEvaluator::fromPem(m_pki.caCertificatePem());
        return config;
    }

    std::unique_ptr<SignalingTestServer> startServer(const test_support::TlsIdentity& identity) {
        return std::make_unique<SignalingTestServer>(SignalingTestServer::Options{identity, "localhost"});
    }

    std::unique_ptr<SignalingTestServer> startServer() { return startServer(m_pki.issueServer()); }

    static std::vector<Stage> stages(const RecordingClient& client) {
        std::vector<Stage> result;
        for (const auto& error : client.errors()) result.push_back(error.stage);
        return result;
    }

    TestPki m_pki;
    LogCapture m_log;
};

TEST_F(WebSocketClientTest, ConnectsDirectlyExchangesFramesAndStops) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url("/ws?a=1&b=x")));
    ASSERT_TRUE(client.waitForUps(1));

    auto sent = client.sendAsync("hello", "'hello'");
    ASSERT_TRUE(ready(sent));
    EXPECT_NO_THROW(sent.get());
    ASSERT_TRUE(server->waitForFrames(1));
    EXPECT_EQ(server->texts(), std::vector<std::string>{"hello"});

    ASSERT_TRUE(server->sendText(R"({"type":"notification","notification":"hungup"})"));
    ASSERT_TRUE(client.waitForMessages(1));
    EXPECT_EQ(client.messages().front(), R"({"type":"notification","notification":"hungup"})");

    const auto requests = server->upgradeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/ws?a=1&b=x");
    EXPECT_EQ(requests[0].host, "localhost:" + std::to_string(server->port()));
    EXPECT_EQ(requests[0].serverName, "localhost");
    // The upgrade carries no added fields.
    EXPECT_EQ(requests[0].fields.find("User-Agent"), std::string::npos);
    EXPECT_NE(requests[0].fields.find("permessage-deflate"), std::string::npos);

    client.stopAsync();
    EXPECT_EQ(server->waitForCloseCode(0), 1000);
    ASSERT_TRUE(client.waitForDowns(1));
    // Nothing is left to do: the network thread ends by itself.
    client.join();
    EXPECT_FALSE(client.isRunning());
    EXPECT_EQ(client.ups(), 1);
    EXPECT_EQ(client.downs(), 1);
    EXPECT_TRUE(client.errors().empty());
    EXPECT_TRUE(m_log.contains("WebSocket shutdown enqueued"));
    EXPECT_TRUE(m_log.contains("WebSocket shutdown done"));
    EXPECT_TRUE(m_log.contains("TCP connect done; IP:port is 127.0.0.1:" + std::to_string(server->port())));
    EXPECT_TRUE(m_log.contains("WebSocket handshake enqueued; URL target is \"/ws?a=1&b=x\""));
}

TEST_F(WebSocketClientTest, ConnectsThroughTheProxyByNumericAddress) {
    const auto server = startServer();
    test_support::ConnectProxy proxy;
    RecordingClient client(config(), proxy.address(), proxy.port());
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    ASSERT_TRUE(server->sendText("through"));
    ASSERT_TRUE(client.waitForMessages(1));
    auto sent = client.sendAsync("back", "'back'");
    ASSERT_TRUE(ready(sent));
    ASSERT_TRUE(server->waitForFrames(1));

    EXPECT_EQ(proxy.tunnelCount(), 1u);
    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string target = "127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(requests[0], "CONNECT " + target +
                               " HTTP/1.1\r\nHost: 127.0.0.1\r\nProxy-Connection: keep-alive\r\n"
                               "Connection: keep-alive\r\n\r\n");
    EXPECT_TRUE(m_log.contains("TCP proxy connect done; IP:port is " + target));
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST_F(WebSocketClientTest, RefusingProxyIsNoticedAtTheTlsHandshake) {
    const auto server = startServer();
    test_support::ConnectProxy proxy(test_support::ConnectProxy::Options{407});
    RecordingClient client(config(), proxy.address(), proxy.port());
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(stages(client), std::vector<Stage>{Stage::SslHandshake});
    EXPECT_EQ(client.ups(), 0);
    EXPECT_EQ(client.downs(), 1);
}

TEST_F(WebSocketClientTest, BadProxyAddressFailsTheProxyConnect) {
    const auto server = startServer();
    RecordingClient client(config(), std::string_view("proxy.example"), 3128);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    EXPECT_EQ(stages(client), std::vector<Stage>{Stage::TcpProxyConnect});
    EXPECT_EQ(server->upgradeRequests().size(), 0u);
}

TEST_F(WebSocketClientTest, TextPingIsAnsweredWithPongAndNotDelivered) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));

    ASSERT_TRUE(server->sendPing());
    ASSERT_TRUE(server->waitForFrames(1));
    ASSERT_TRUE(server->sendText("PING"));
    ASSERT_TRUE(server->sendText("ping "));
    ASSERT_TRUE(server->sendPing());
    ASSERT_TRUE(server->waitForFrames(2));
    ASSERT_TRUE(client.waitForMessages(2));

    EXPECT_EQ(server->texts(), (std::vector<std::string>{"pong", "pong"}));
    EXPECT_EQ(client.messages(), (std::vector<std::string>{"PING", "ping "}));
    // The reply's lines are debug only.
    for (const auto& line : m_log.lines()) {
        if (line.text.rfind("Sending 'pong'", 0) == 0) {
            EXPECT_EQ(line.level, spdlog::level::debug) << line.text;
        }
    }
    EXPECT_TRUE(m_log.contains(spdlog::level::debug, "Sending 'pong' done"));
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST_F(WebSocketClientTest, SilentServerIsClosedWithCode4000AfterTheReadTimeout) {
    const auto server = startServer();
    auto settings = config();
    settings.readTimeout = 300ms;
    RecordingClient client(settings, std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    server->setSilent(true);

    EXPECT_EQ(server->waitForCloseCode(0), 4000);
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    EXPECT_TRUE(m_log.contains(spdlog::level::warn, "WebSocket read timed out"));
    EXPECT_EQ(m_log.count("WebSocket read timed out"), 1u);
    EXPECT_TRUE(client.errors().empty());
}

TEST_F(WebSocketClientTest, EveryMessageRestartsTheReadTimer) {
    const auto server = startServer();
    auto settings = config();
    settings.readTimeout = 2s;
    RecordingClient client(settings, std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    // Six pings 500ms apart outlast the time-out; each one restarts it.
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(server->sendPing());
        ASSERT_TRUE(server->waitForFrames(static_cast<std::size_t>(i + 1)));
        std::this_thread::sleep_for(500ms);
    }
    EXPECT_EQ(client.downs(), 0);
    EXPECT_FALSE(m_log.contains("WebSocket read timed out"));
    client.stopAsync();
    EXPECT_EQ(server->waitForCloseCode(0), 1000);
}

TEST_F(WebSocketClientTest, FramesAreWrittenOneAtATimeInCallOrder) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    std::vector<boost::future<void>> futures;
    // Queued before the connection exists: written once it opens.
    futures.push_back(client.sendAsync("m1", "'m1'"));
    futures.push_back(client.sendAsync("m2", "'m2'"));
    client.runAsync(std_utils::URL(server->url()));
    futures.push_back(client.sendAsync("m3", "'m3'"));
    ASSERT_TRUE(client.waitForUps(1));
    futures.push_back(client.sendAsync("m4", "'m4'"));
    futures.push_back(client.sendAsync("m5", "'m5'"));
    futures.push_back(client.sendAsync("m6", "'m6'"));
    for (auto& future : futures) ASSERT_TRUE(ready(future));
    ASSERT_TRUE(server->waitForFrames(6));
    EXPECT_EQ(server->texts(), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5", "m6"}));

    // Each write starts only after the previous one is done.
    std::vector<std::string> sending;
    for (const auto& text : m_log.texts()) {
        if (text.rfind("Sending ", 0) == 0) sending.push_back(text);
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 6; ++i) {
        expected.push_back(fmt::format("Sending 'm{}' enqueued\nm{}", i, i));
        expected.push_back(fmt::format("Sending 'm{}' done", i));
    }
    EXPECT_EQ(sending, expected);
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST_F(WebSocketClientTest, TaskWhoseTimeLimitExpiresWhileWaitingIsNeverWritten) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    auto late = client.sendAsync("late", "'late'", std::chrono::nanoseconds(1));
    // now + the largest limit overflows: it saturates and never expires.
    auto onTime = client.sendAsync("on time", "'on time'", std::chrono::steady_clock::duration::max());
    auto unlimited = client.sendAsync("unlimited", "'unlimited'");
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(ready(late));
    try {
        late.get();
        FAIL() << "no time-out";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::beast::error::timeout);
    }
    ASSERT_TRUE(ready(onTime));
    ASSERT_TRUE(ready(unlimited));
    EXPECT_NO_THROW(onTime.get());
    ASSERT_TRUE(server->waitForFrames(2));
    EXPECT_EQ(server->texts(), (std::vector<std::string>{"on time", "unlimited"}));
    EXPECT_EQ(m_log.count("Sending 'late' failed: timeout"), 1u);
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST_F(WebSocketClientTest, TaskThatIsNeverWrittenFailsWithBrokenPromiseWhenTheThreadEnds) {
    const auto server = startServer();
    server->setRefuseUpgrade(403);
    RecordingClient client(config(), std::nullopt, 0);
    auto pending = client.sendAsync("never", "'never'");
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    ASSERT_TRUE(ready(pending));
    EXPECT_THROW(pending.get(), boost::broken_promise);
    EXPECT_EQ(stages(client), std::vector<Stage>{Stage::WebSocketHandshake});
    EXPECT_EQ(client.ups(), 0);
    EXPECT_EQ(server->upgradeRequests().size(), 1u);
    EXPECT_TRUE(server->upgradeRequests()[0].refused);
}

TEST_F(WebSocketClientTest, QueuedTaskWaitsForTheNextSession) {
    const auto refusing = startServer();
    refusing->setRefuseUpgrade(503);
    const auto accepting = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    client.restartOnDown(std_utils::URL(accepting->url()));
    auto queued = client.sendAsync("queued", "'queued'");
    client.runAsync(std_utils::URL(refusing->url()));
    ASSERT_TRUE(client.waitForUps(1));
    ASSERT_TRUE(ready(queued));
    EXPECT_NO_THROW(queued.get());
    ASSERT_TRUE(accepting->waitForFrames(1));
    EXPECT_EQ(accepting->texts(), std::vector<std::string>{"queued"});
    EXPECT_TRUE(refusing->texts().empty());
    EXPECT_EQ(client.downs(), 1);
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(2));
}

TEST_F(WebSocketClientTest, StopCancelsAWaitingRestartAndTheThreadEnds) {
    const auto server = startServer();
    server->setRefuseUpgrade(403);
    RecordingClient client(config(), std::nullopt, 0);
    // Long enough to keep the network thread busy for the whole test.
    client.restartOnDownAfter(std_utils::URL(server->url()), std::chrono::hours(1));
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForDowns(1));
    EXPECT_TRUE(client.isRunning());
    client.stopAsync();
    // join returns only because the waiting restart was cancelled.
    auto joined = std::async(std::launch::async, [&] { client.join(); });
    ASSERT_EQ(joined.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(server->upgradeRequests().size(), 1u);
    EXPECT_TRUE(m_log.contains(spdlog::level::warn, "WebSocket shutdown aborted"));
}

TEST_F(WebSocketClientTest, ClientCanRunAgainAfterItsThreadWasJoined) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    for (int round = 1; round <= 2; ++round) {
        client.runAsync(std_utils::URL(server->url()));
        ASSERT_TRUE(client.waitForUps(round));
        auto sent = client.sendAsync("round " + std::to_string(round), "'round'");
        ASSERT_TRUE(ready(sent));
        client.stopAsync();
        ASSERT_TRUE(client.waitForDowns(round));
        client.join();
    }
    ASSERT_TRUE(server->waitForFrames(2));
    EXPECT_EQ(server->texts(), (std::vector<std::string>{"round 1", "round 2"}));
}

TEST_F(WebSocketClientTest, RefusedTcpConnectIsReportedOnce) {
    // A port that nobody listens on.
    boost::asio::io_context ioContext;
    boost::asio::ip::tcp::acceptor probe(ioContext, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const auto port = probe.local_endpoint().port();
    probe.close();
    RecordingClient client(config(), std::nullopt, 0);
    client.runAsync(std_utils::URL("wss://127.0.0.1:" + std::to_string(port) + "/ws"));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    EXPECT_EQ(stages(client), std::vector<Stage>{Stage::TcpConnect});
    EXPECT_EQ(client.ups(), 0);
    EXPECT_EQ(client.downs(), 1);
    EXPECT_TRUE(m_log.contains("DNS resolve enqueued; host:port is 127.0.0.1:" + std::to_string(port)));
}

TEST_F(WebSocketClientTest, StopDuringTheTlsHandshakeShutsDownWithoutACloseFrame) {
    // Accepts TCP and never says a word: the TLS handshake hangs.
    boost::asio::io_context ioContext;
    boost::asio::ip::tcp::acceptor mute(ioContext, {boost::asio::ip::make_address("127.0.0.1"), 0});
    RecordingClient client(config(), std::nullopt, 0);
    client.runAsync(std_utils::URL("wss://localhost:" + std::to_string(mute.local_endpoint().port()) + "/ws"));
    boost::asio::ip::tcp::socket accepted(ioContext);
    mute.accept(accepted);
    ASSERT_TRUE(m_log.waitFor("SSL handshake enqueued"));
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    EXPECT_TRUE(m_log.contains("SSL shutdown enqueued"));
    EXPECT_TRUE(m_log.contains("TCP shutdown done"));
    EXPECT_FALSE(m_log.contains("WebSocket shutdown enqueued"));
    EXPECT_EQ(client.downs(), 1);
    EXPECT_TRUE(client.errors().empty());  // cancellations are not failures
}

TEST_F(WebSocketClientTest, ServerCloseIsSeenAsACloseFrameNotAFailure) {
    const auto server = startServer();
    auto settings = config();
    settings.readTimeout = 300ms;
    RecordingClient client(settings, std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    ASSERT_TRUE(server->close(4001, "bye"));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    ASSERT_EQ(client.closeFrames().size(), 1u);
    EXPECT_NE(client.closeFrames()[0].find("bye"), std::string::npos);
    EXPECT_TRUE(client.errors().empty());
    EXPECT_TRUE(m_log.contains(spdlog::level::info,
                               "On WebSocket read: " + boost::system::error_code(
                                                           boost::beast::websocket::error::closed)
                                                           .message()));
}

TEST_F(WebSocketClientTest, DroppedConnectionEndsTheSessionOnce) {
    const auto server = startServer();
    auto settings = config();
    settings.readTimeout = 300ms;
    RecordingClient client(settings, std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    ASSERT_TRUE(server->dropConnection());
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();
    ASSERT_FALSE(client.errors().empty());
    EXPECT_EQ(client.errors().front().stage, Stage::WebSocketRead);
    EXPECT_EQ(client.downs(), 1);
}

// Input the client cannot use: what happens to it and to the connection.
TEST_F(WebSocketClientTest, BinaryAndNonJsonFramesAreDeliveredAndTheSessionStaysOpen) {
    const auto server = startServer();
    RecordingClient client(config(), std::nullopt, 0);
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));
    ASSERT_TRUE(server->sendBinary(std::string("\x00\x01\xff", 3)));
    ASSERT_TRUE(server->sendText("not json {"));
    ASSERT_TRUE(server->sendText(R"({"type":"notification"})"));
    ASSERT_TRUE(client.waitForMessages(3));
    EXPECT_EQ(client.messages(),
              (std::vector<std::string>{std::string("\x00\x01\xff", 3), "not json {", R"({"type":"notification"})"}));
    auto sent = client.sendAsync("still here", "'still here'");
    ASSERT_TRUE(ready(sent));
    EXPECT_EQ(client.downs(), 0);
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

struct BrokenInput {
    const char* name;
    void (*send)(SignalingTestServer&);
    // Off for the oversized frame, so that its header alone gives it away
    // (compressed, the whole message would have to be inflated first).
    bool deflate;
};

void PrintTo(const BrokenInput& input, std::ostream* os) {
    *os << input.name;
}

class BrokenInputTest : public WebSocketClientTest, public ::testing::WithParamInterface<BrokenInput> {};

// A protocol violation ends the session (the WebSocket rules leave no other
// choice); nothing of the frame is delivered and the next session works.
TEST_P(BrokenInputTest, IsDroppedAndTheNextSessionWorks) {
    const auto server = startServer();
    auto settings = config();
    settings.readTimeout = 1s;
    settings.permessageDeflate = GetParam().deflate;
    RecordingClient client(settings, std::nullopt, 0);
    client.restartOnDown(std_utils::URL(server->url()));
    client.runAsync(std_utils::URL(server->url()));
    ASSERT_TRUE(client.waitForUps(1));

    GetParam().send(*server);
    ASSERT_TRUE(client.waitForDowns(1));
    EXPECT_TRUE(client.messages().empty());
    // The read fails; the TLS shutdown that follows may fail too, as the
    // WebSocket layer already gave up on the connection.
    const auto failed = stages(client);
    ASSERT_FALSE(failed.empty());
    EXPECT_EQ(failed.front(), Stage::WebSocketRead);
    for (std::size_t i = 1; i < failed.size(); ++i) EXPECT_EQ(failed[i], Stage::SslShutdown);

    ASSERT_TRUE(client.waitForUps(2));
    ASSERT_TRUE(server->sendText("fine"));
    ASSERT_TRUE(client.waitForMessages(1));
    EXPECT_EQ(client.messages(), std::vector<std::string>{"fine"});
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(2));
}

INSTANTIATE_TEST_SUITE_P(Frames, BrokenInputTest,
                         ::testing::Values(BrokenInput{"InvalidUtf8",
                                                       [](SignalingTestServer& server) {
                                                           ASSERT_TRUE(server.sendInvalidUtf8());
                                                       },
                                                       true},
                                           BrokenInput{"Oversized",
                                                       [](SignalingTestServer& server) {
                                                           ASSERT_TRUE(server.sendOversized(16 * 1024 * 1024 + 1));
                                                       },
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vadiz
