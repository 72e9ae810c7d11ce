#pragma once

// A signaling client wired as the SDK wires it (real executor, event and
// message dispatchers) against the scriptable TLS test server on loopback,
// with delays and windows short enough for tests.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../events/event_test_support.h"
#include "test_support/log_capture.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/events/call_event_dispatcher.h"
#include "vadiz/impl_base.h"
#include "vadiz/network/trust_evaluator.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/signaling/websocket_client.h"

namespace vadiz::signaling::test {

using namespace std::chrono_literals;

constexpr auto kWait = std::chrono::seconds(10);

// Polls `condition` until it holds or the generous time limit runs out.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// {connected, reconnectTimedOut} of every SignalingConnection, in order.
struct Connection {
  bool connected;
  bool reconnectTimedOut;
  friend bool operator==(const Connection&, const Connection&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Connection& c) {
    return out << "{" << c.connected << ", " << c.reconnectTimedOut << "}";
  }
};

inline const Connection kUp{true, false};
inline const Connection kDown{false, false};
inline const Connection kGaveUp{false, true};

class ConnectionEvents {
public:
  void add(const events::SignalingConnection& event) {
    std::lock_guard lock(m_mutex);
    m_events.push_back({event.connected, event.reconnectTimedOut});
    m_changed.notify_all();
  }
  std::vector<Connection> events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
  }
  bool waitForCount(std::size_t count) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWait, [&] { return m_events.size() >= count; });
  }
  // Waits for `event` as the newest one.
  bool waitForLast(const Connection& event) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kWait, [&] { return !m_events.empty() && m_events.back() == event; });
  }

private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<Connection> m_events;
};

// The settings a test server can be reached with in a few seconds.
inline WebSocketClientBase::Config testConfig(const std::string& caPem) {
  WebSocketClientBase::Config config;
  config.connectTimeout = 5s;
  config.sslHandshakeTimeout = 5s;
  config.webSocketHandshakeTimeout = 5s;
  // A dropped connection then ends its session at once.
  config.readTimeout = WebSocketClientBase::kNoReadTimeout;
  config.closeTimeout = 1s;
  config.reconnectInitialDelay = 8ms;
  config.reconnectMaxDelay = 32ms;
  config.reconnectTimeout = 10s;
  config.sslCertVerifyConfig = SSLCertVerifyConfig{true, false};
  config.trustEvaluator = OpenSSLTrustEvaluator::fromPem(caPem);
  return config;
}

class SignalingClientTest : public ::testing::Test {
protected:
  struct Owner : ImplBase {};

  SignalingClientTest() {
    m_events.subscribe<events::SignalingConnection>(
        common::TaskThread::INTERNAL, [this](const events::SignalingConnection& event) { m_connections.add(event); });
  }

  ~SignalingClientTest() override {
    if (m_client) {
      m_client->stopAsync();
      m_client.reset();
    }
  }

  test_support::SignalingTestServer& startServer(std::string host = "localhost") {
    return startServer(m_pki.issueServer(), std::move(host));
  }
  test_support::SignalingTestServer& startServer(test_support::TlsIdentity identity, std::string host) {
    m_server = std::make_unique<test_support::SignalingTestServer>(
        test_support::SignalingTestServer::Options{std::move(identity), std::move(host)});
    return *m_server;
  }

  std::shared_ptr<WebSocketClient> makeClient(WebSocketClientBase::Config config,
                                              SDKInitSettings settings = {},
                                              std::optional<std::string> proxyAddress = std::nullopt,
                                              std::uint16_t proxyPort = 0) {
    return std::make_shared<WebSocketClient>("1.2.3", "en_US", "test-device", "DESKTOP", m_events, *m_messages,
                                             settings, std::move(proxyAddress), proxyPort, std::move(config));
  }

  // Every task queued on the internal queue so far (the events' callbacks
  // among them) has run.
  void drainInternalQueue() {
    std::promise<void> done;
    auto future = done.get_future();
    m_executor->post(common::TaskThread::INTERNAL, [&done] { done.set_value(); });
    ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
  }

  // join, but failing the test instead of hanging when the thread goes on.
  bool joinWithin(WebSocketClient& client) {
    auto joined = std::async(std::launch::async, [&client] { client.join(); });
    return joined.wait_for(kWait) == std::future_status::ready;
  }

  // The lines that announce a planned attempt, delay text only ("0ms"...).
  std::vector<std::string> plannedDelays() const {
    static const std::string prefix = "Signaling WebSocket session down; attempt to reconnect in ";
    std::vector<std::string> delays;
    for (const auto& line : m_log.lines()) {
      if (line.text.rfind(prefix, 0) == 0) {
        EXPECT_EQ(line.level, spdlog::level::warn);
        delays.push_back(line.text.substr(prefix.size()));
      }
    }
    return delays;
  }

  test_support::LogCapture m_log{spdlog::level::debug};
  test_support::TestPki m_pki;
  ConnectionEvents m_connections;
  std::shared_ptr<common::TaskExecutor> m_executor = vadiz::test::makeTestExecutor();
  std::shared_ptr<ImplBase> m_owner = std::make_shared<Owner>();
  EventDispatcher m_events{m_owner, *m_executor};
  std::shared_ptr<MessageDispatcher> m_messages = std::make_shared<MessageDispatcher>(
      [executor = m_executor.get()](MessageDispatcher::Task task) {
        executor->post(common::TaskThread::INTERNAL, std::move(task));
      });
  // The server outlives the client, which is stopped first.
  std::unique_ptr<test_support::SignalingTestServer> m_server;
  std::shared_ptr<WebSocketClient> m_client;
};

}  // namespace vadiz::signaling::test
