#include "vadiz/network/websocket_client_base.h"

#include <pthread.h>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <spdlog/spdlog.h>

#include <system_error>

#include "std_utils/assert_is_current.h"
#include "vadiz/common/assert.h"
#include "websocket_session.h"
#include "write_task.h"

namespace vadiz {

std::string_view toString(WebSocketClientBase::Stage stage) {
    using Stage = WebSocketClientBase::Stage;
    switch (stage) {
    case Stage::DnsResolve: return "DNS resolve";
    case Stage::TcpProxyConnect: return "TCP proxy connect";
    case Stage::TcpConnect: return "TCP connect";
    case Stage::SslHandshake: return "SSL handshake";
    case Stage::WebSocketHandshake: return "WebSocket handshake";
    case Stage::WebSocketRead: return "WebSocket read";
    case Stage::WebSocketWrite: return "WebSocket write";
    case Stage::SocketRead: return "Socket read";
    case Stage::SocketWrite: return "Socket write";
    case Stage::WebSocketShutdown: return "WebSocket shutdown";
    case Stage::SslShutdown: return "SSL shutdown";
    }
    return {};
}

WebSocketClientBase::WebSocketClientBase(Config config,
                                         std::optional<std::string_view> proxyAddress,
                                         std::uint16_t proxyPort)
    : m_config(std::move(config)),
      m_proxyAddress(proxyAddress ? std::optional<std::string>(std::string(*proxyAddress)) : std::nullopt),
      m_proxyPort(proxyPort),
      m_sslContext(m_config.sslCertVerifyConfig, m_config.trustEvaluator),
      m_clientStrand(m_ioContext),
      m_clientTimer(m_ioContext),
      m_writeStrand(m_ioContext) {}

WebSocketClientBase::~WebSocketClientBase() {
    stopAndJoin();
    m_destroying = true;
}

void WebSocketClientBase::stopAndJoin() {
    const std::lock_guard lock(m_threadMutex);
    if (!m_thread.joinable()) return;
    if (!m_ioContext.stopped()) m_ioContext.stop();
    m_thread.join();
}

void WebSocketClientBase::runAsync(std_utils::URL url) {
    VADIZ_ASSERT(!isRunning());
    {
        // A finished but unjoined thread would end the process when replaced.
        const std::lock_guard lock(m_threadMutex);
        if (m_thread.joinable() && m_ioContext.stopped()) m_thread.join();
    }
    m_ioContext.restart();
    startSession(std::move(url));
    try {
        m_thread = std::thread([this] { networkThreadBody(); });
    } catch (const std::system_error& e) {
        throw std::system_error(e.code(), "thread constructor failed");
    }
}

bool WebSocketClientBase::isRunning() const {
    return m_thread.joinable() && !m_ioContext.stopped();
}

void WebSocketClientBase::join() {
    const std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable()) m_thread.join();
}

void WebSocketClientBase::networkThreadBody() {
    // Linux keeps 15 characters of a thread name.
    pthread_setname_np(pthread_self(), std::string("websocketNetworkThread").substr(0, 15).c_str());
    m_ioContext.run();
    // Nothing will write these any more: their futures fail with broken_promise.
    std::deque<std::shared_ptr<WriteTask>>().swap(m_writeQueue);
}

void WebSocketClientBase::stopAsync() {
    boost::asio::post(m_clientStrand, [this] {
        std_utils::assertIsCurrent(m_clientStrand);
        m_clientTimer.cancel();
        if (const auto session = m_currentSession.lock()) {
            session->closeAsync(boost::beast::websocket::close_code::normal);
        } else {
            spdlog::warn("{} {}", "WebSocket shutdown", "aborted");
        }
    });
}

boost::future<void> WebSocketClientBase::sendAsync(std::string message,
                                                   std::string description,
                                                   std::optional<std::chrono::steady_clock::duration> timeLimit) {
    boost::promise<void> promise;
    auto future = promise.get_future();
    auto task = WriteTask::create(this, std::move(promise), std::move(message), std::move(description), false);
    if (timeLimit) task->startTimer(*timeLimit);
    boost::asio::post(m_clientStrand, [this, task = std::move(task)]() mutable {
        std_utils::assertIsCurrent(m_clientStrand);
        if (const auto session = m_currentSession.lock()) {
            session->writeAsync(std::move(task));
        } else {
            // No session: the next one's opening writes it.
            m_writeQueue.push_back(std::move(task));
        }
    });
    return future;
}

void WebSocketClientBase::startSession(std_utils::URL url) {
    auto session = std::make_shared<Session>(*this);
    session->setUrl(std::move(url));
    session->run();
    m_currentSession = session;
}

void WebSocketClientBase::runAfter(std::function<void()> function, std::chrono::milliseconds delay) {
    std_utils::assertIsCurrent(m_clientStrand);
    m_clientTimer.expires_after(delay);
    m_clientTimer.async_wait(boost::asio::bind_executor(
        m_clientStrand, [function = std::move(function)](const boost::system::error_code& error) {
            if (error == boost::asio::error::operation_aborted) return;
            function();
        }));
}

void WebSocketClientBase::failFrontWrite(boost::system::error_code error) {
    std_utils::assertIsCurrent(m_writeStrand);
    if (m_writeQueue.empty()) return;
    m_writeQueue.front()->setFailed(error);
    m_writeQueue.pop_front();
}

void WebSocketClientBase::handleCloseFrameImpl(std::string_view) {}

void WebSocketClientBase::handleMessageImpl(std::string) {}

bool WebSocketClientBase::handleErrorImpl(Stage stage, boost::system::error_code error) {
    if (stage == Stage::WebSocketWrite) {
        std_utils::assertIsCurrent(m_writeStrand);
        failFrontWrite(error);
    }
    return false;
}

void WebSocketClientBase::handleSessionDownImpl() {
    std_utils::assertIsCurrent(m_clientStrand);
}

void WebSocketClientBase::handleSessionUpImpl() {
    std_utils::assertIsCurrent(m_clientStrand);
}

}  // namespace vadiz
