#include "vadiz/network/log_with_body.h"

#include <gtest/gtest.h>

#include "test_support/log_capture.h"
#include "vadiz/network/websocket_client_base.h"

namespace vadiz {
namespace {

using test_support::LogCapture;

TEST(LogWithBodyTest, BodyGoesOnTheNextLineWhenTheLevelIsOn) {
    LogCapture log(spdlog::level::debug);
    logWithBody(spdlog::level::debug, "Sending {} {}\n{}", "'m'", "enqueued", "{\"a\":1}");
    logWithBody(spdlog::level::debug, "Received a message", "body");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, spdlog::level::debug);
    EXPECT_EQ(lines[0].text, "Sending 'm' enqueued\n{\"a\":1}");
    // A format without the body placeholder gets it.
    EXPECT_EQ(lines[1].text, "Received a message\nbody");
}

TEST(LogWithBodyTest, WithoutTheLevelOnlyTheHeadIsLoggedAtInfo) {
    LogCapture log(spdlog::level::info);
    logWithBody(spdlog::level::debug, "Sending {} {}\n{}", "'m'", "enqueued", "secret {body}");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, spdlog::level::info);
    EXPECT_EQ(lines[0].text, "Sending 'm' enqueued");
}

TEST(StageNamesTest, EveryStageHasItsLogName) {
    using Stage = WebSocketClientBase::Stage;
    const std::pair<Stage, const char*> names[] = {
        {Stage::DnsResolve, "DNS resolve"},
        {Stage::TcpProxyConnect, "TCP proxy connect"},
        {Stage::TcpConnect, "TCP connect"},
        {Stage::SslHandshake, "SSL handshake"},
        {Stage::WebSocketHandshake, "WebSocket handshake"},
        {Stage::WebSocketRead, "WebSocket read"},
        {Stage::WebSocketWrite, "WebSocket write"},
        {Stage::SocketRead, "Socket read"},
        {Stage::SocketWrite, "Socket write"},
        {Stage::WebSocketShutdown, "WebSocket shutdown"},
        {Stage::SslShutdown, "SSL shutdown"},
    };
    for (const auto& [stage, name] : names) EXPECT_EQ(toString(stage), name);
    EXPECT_EQ(static_cast<int>(Stage::SslShutdown), 10);
}

}  // namespace
}  // namespace vadiz
