#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/future.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "std_utils/url.h"
#include "vadiz/network/ssl_context.h"
#include "vadiz/network/trust_evaluator.h"
#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz {

// One WebSocket connection over TLS (optionally through an HTTP CONNECT
// proxy), with its own network thread "websocketNetworkThread", a write queue
// that sends text frames one at a time, text pings answered with "pong" and a
// read time-out. Derived classes learn of the connection through the virtual
// hooks and decide about reconnecting. Created and destroyed by its owner on
// any thread; every hook runs on the network thread (see each one's strand).
// Must outlive every session and queued write (its destructor stops and joins
// the network thread).
class WebSocketClientBase {
public:
    // Kept unchanged for the client's life. The defaults are the signaling
    // client's values.
    struct Config {
        std::chrono::nanoseconds connectTimeout{std::chrono::seconds(30)};
        std::chrono::nanoseconds sslHandshakeTimeout{std::chrono::seconds(30)};
        std::chrono::nanoseconds webSocketHandshakeTimeout{std::chrono::seconds(30)};
        // kNoReadTimeout: never close a silent connection.
        std::chrono::nanoseconds readTimeout{std::chrono::seconds(11)};
        std::chrono::nanoseconds closeTimeout{std::chrono::seconds(1)};
        // Read by derived classes only (reconnection).
        std::chrono::milliseconds reconnectInitialDelay{16};
        std::chrono::milliseconds reconnectMaxDelay{1000};
        std::chrono::milliseconds reconnectTimeout{30000};
        SSLCertVerifyConfig sslCertVerifyConfig{true, false};
        bool permessageDeflate = true;
        // Trust anchors and revocation status; empty means the operating
        // system's. Tests put a test CA here.
        std::shared_ptr<const ITrustEvaluator> trustEvaluator;
    };

    static constexpr std::chrono::nanoseconds kNoReadTimeout = std::chrono::nanoseconds::max();

    // The steps whose failure is reported; toString gives the log names.
    enum class Stage : std::uint8_t {
        DnsResolve,
        TcpProxyConnect,
        TcpConnect,
        SslHandshake,
        WebSocketHandshake,
        WebSocketRead,
        WebSocketWrite,
        SocketRead,
        SocketWrite,
        WebSocketShutdown,
        SslShutdown,
    };

    // `proxyAddress`, when present, is a dotted IPv4 address (never looked up).
    WebSocketClientBase(Config config, std::optional<std::string_view> proxyAddress, std::uint16_t proxyPort);
    virtual ~WebSocketClientBase();

    WebSocketClientBase(const WebSocketClientBase&) = delete;
    WebSocketClientBase& operator=(const WebSocketClientBase&) = delete;

    // Starts the first session on `url` and the network thread. Precondition:
    // not running, and an earlier thread joined. Throws std::system_error when
    // the thread cannot be created.
    void runAsync(std_utils::URL url);
    bool isRunning() const;
    // Waits for the network thread to run out of work; stops nothing.
    void join();

    // Closes the current session with code 1000 and cancels a pending
    // runAfter. Returns at once; any thread.
    virtual void stopAsync();

    // Queues `message` as one text frame; any thread. Ready when written;
    // fails with boost::system::system_error on a write error or when
    // `timeLimit` (counted from now) expires first (beast timeout error), and
    // with boost::broken_promise when dropped unsent because the network
    // thread ended. `description` names the message in log lines.
    boost::future<void> sendAsync(std::string message,
                                  std::string description,
                                  std::optional<std::chrono::steady_clock::duration> timeLimit = std::nullopt);

protected:
    // A new session on `url` becomes the current one. On the caller's thread
    // before runAsync's thread exists, else on the client strand.
    void startSession(std_utils::URL url);
    // Runs `function` on the client strand after `delay`; a new call or
    // stopAsync cancels a waiting one. Call on the client strand.
    void runAfter(std::function<void()> function, std::chrono::milliseconds delay);
    const Config& config() const { return m_config; }

    // Stops the I/O context if it still runs and joins the network thread.
    // Derived destructors call it first so that no hook reaches a member
    // being destroyed.
    void stopAndJoin();

    // Fails the front write task with `error` and removes it. Write strand.
    void failFrontWrite(boost::system::error_code error);

    // Hooks. On the network thread: the close frame's payload.
    virtual void handleCloseFrameImpl(std::string_view payload);
    // On the network thread: one received text or binary message.
    virtual void handleMessageImpl(std::string message);
    // A failed stage (never for the closed and operation-aborted errors).
    // True lets the step go on as if it had succeeded. On the session's
    // strand; on the write strand for WebSocketWrite, where the base fails
    // and removes the front task.
    virtual bool handleErrorImpl(Stage stage, boost::system::error_code error);
    // Once per session, when it has ended. Client strand.
    virtual void handleSessionDownImpl();
    // When the session's WebSocket opening handshake completed. Client strand.
    virtual void handleSessionUpImpl();

private:
    class Session;
    class WriteTask;

    void networkThreadBody();

    Config m_config;
    std::optional<std::string> m_proxyAddress;
    std::uint16_t m_proxyPort;
    // Set by the destructor: sessions that pending handlers still hold die
    // with the I/O context and must not reach the hooks then.
    std::atomic<bool> m_destroying{false};
    boost::asio::io_context m_ioContext;
    SSLContext m_sslContext;
    boost::asio::io_context::strand m_clientStrand;
    std::weak_ptr<Session> m_currentSession;
    boost::asio::steady_timer m_clientTimer;
    boost::asio::io_context::strand m_writeStrand;
    std::deque<std::shared_ptr<WriteTask>> m_writeQueue;
    std::mutex m_threadMutex;
    std::thread m_thread;
};

// "DNS resolve", "TCP proxy connect", ... as the log lines name the stages.
std::string_view toString(WebSocketClientBase::Stage stage);

}  // namespace vadiz
