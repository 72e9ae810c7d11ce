#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "recording_client.h"
#include "test_support/log_capture.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/network/trust_evaluator.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using test_support::SignalingTestServer;
using test_support::TestPki;
using testing::RecordingClient;

// What later work relies on in the local signaling server: commands are
// answered by their sequence, notifications carry growing stamps, and a test
// can script its own answers.
class SignalingTestServerTest : public ::testing::Test {
protected:
    SignalingTestServerTest() : m_server({m_pki.issueServer(), "localhost"}) {
        WebSocketClientBase::Config config;
        config.readTimeout = WebSocketClientBase::kNoReadTimeout;
        config.trustEvaluator = OpenSSLTrustEvaluator::fromPem(m_pki.caCertificatePem());
        m_client = std::make_unique<RecordingClient>(config, std::nullopt, 0);
        m_client->runAsync(std_utils::URL(m_server.url("/ws?peerId=7")));
        EXPECT_TRUE(m_client->waitForUps(1));
    }

    ~SignalingTestServerTest() override {
        m_client->stopAsync();
        m_client->waitForDowns(1);
    }

    TestPki m_pki;
    SignalingTestServer m_server;
    std::unique_ptr<RecordingClient> m_client;
};

TEST_F(SignalingTestServerTest, AnswersEachCommandWithItsSequence) {
    m_client->sendAsync(R"({"command":"accept-call","sequence":1})", "'accept-call' command (seq: 1)");
    m_client->sendAsync(R"({"command":"hangup","sequence":2,"reason":"HUNGUP"})", "'hangup' command (seq: 2)");
    ASSERT_TRUE(m_client->waitForMessages(2));
    EXPECT_EQ(m_client->messages(),
              (std::vector<std::string>{R"({"type":"response","response":"accept-call","sequence":1,"stamp":1})",
                                        R"({"type":"response","response":"hangup","sequence":2,"stamp":2})"}));
    const auto commands = m_server.commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].name, "hangup");
    EXPECT_EQ(commands[1].sequence, 2);
    EXPECT_EQ(m_server.upgradeRequests().at(0).target, "/ws?peerId=7");
}

TEST_F(SignalingTestServerTest, ScriptedAnswersAndStampedNotifications) {
    m_server.setCommandHandler([this](const SignalingTestServer::Command& command) {
        return std::vector<std::string>{m_server.errorFor(command, "gen.obsoleteClient", R"("message":"old")")};
    });
    m_client->sendAsync(R"({"command":"get-rooms","sequence":5})", "'get-rooms'");
    ASSERT_TRUE(m_client->waitForMessages(1));
    ASSERT_TRUE(m_server.pushNotification("hungup", R"("reason":"HUNGUP")"));
    ASSERT_TRUE(m_server.pushNotification("speaker-changed", {}, 100));
    ASSERT_TRUE(m_client->waitForMessages(3));
    EXPECT_EQ(m_client->messages(),
              (std::vector<std::string>{
                  R"({"type":"error","error":"gen.obsoleteClient","sequence":5,"stamp":1,"message":"old"})",
                  R"({"type":"notification","notification":"hungup","stamp":2,"reason":"HUNGUP"})",
                  R"({"type":"notification","notification":"speaker-changed","stamp":100})"}));
}

TEST_F(SignalingTestServerTest, NonCommandFramesAreRecordedButNotAnswered) {
    m_client->sendAsync("not json", "'garbage'");
    m_client->sendAsync(R"({"command":"x"})", "'no sequence'");
    m_client->sendAsync(R"({"command":"ping","sequence":9})", "'ping'");
    ASSERT_TRUE(m_client->waitForMessages(1));
    ASSERT_TRUE(m_server.waitForFrames(3));
    EXPECT_EQ(m_server.texts().size(), 3u);
    EXPECT_EQ(m_server.commands().size(), 1u);
    EXPECT_EQ(m_client->messages().size(), 1u);
}

TEST_F(SignalingTestServerTest, SilentServerAnswersNothing) {
    m_server.setSilent(true);
    EXPECT_FALSE(m_server.pushNotification("hungup"));
    m_client->sendAsync(R"({"command":"hangup","sequence":1})", "'hangup'");
    ASSERT_TRUE(m_server.waitForFrames(1));
    m_server.setSilent(false);
    ASSERT_TRUE(m_server.sendText("after"));
    ASSERT_TRUE(m_client->waitForMessages(1));
    EXPECT_EQ(m_client->messages(), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace vadiz
