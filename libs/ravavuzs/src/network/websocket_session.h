#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/system/error_code.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "std_utils/url.h"
#include "vadiz/network/websocket_client_base.h"

namespace vadiz {

// One attempt to reach the server and, when it succeeds, one open WebSocket
// connection: resolver, WebSocket-over-TLS-over-TCP stream, read timer and the
// buffers of the connection stages. Owned only by the handlers of its own
// pending operations (the client keeps a weak reference); runs on the
// client's network thread, its resolver and stream each on a strand of their
// own.
class WebSocketClientBase::Session : public std::enable_shared_from_this<Session> {
public:
    using WebSocketStream = boost::beast::websocket::stream<SSLStream>;

    explicit Session(WebSocketClientBase& client);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The URL and the expected certificate host, set by startSession.
    void setUrl(std_utils::URL url);
    void run();

    void writeAsync(std::shared_ptr<WriteTask> task);
    void closeAsync(boost::beast::websocket::close_code code);

private:
    using Endpoints = boost::asio::ip::tcp::resolver::results_type;
    using Endpoint = boost::asio::ip::tcp::endpoint;

    void onResolve(const boost::system::error_code& error, const Endpoints& endpoints);
    void onProxyResolve(const boost::system::error_code& error, const Endpoints& endpoints);
    void onProxyConnect(const boost::system::error_code& error, const Endpoint& target);
    void onConnect(const boost::system::error_code& error, const Endpoint& endpoint);
    void onSSLHandshake(const boost::system::error_code& error);
    void onHandshake(const boost::system::error_code& error);
    void readAsync(bool quiet);
    void onRead(const boost::system::error_code& error, std::size_t bytes);
    void restartReadTimer();
    void handlePing();
    void markOpen();
    void doWriteAsync();
    void onWrite(const boost::system::error_code& error, std::size_t bytes);
    void shutdownAsync();
    void onShutdown(const boost::system::error_code& error);
    bool onError(Stage stage, const boost::system::error_code& error, std::optional<std::string> text = std::nullopt);
    void runEndCallback();
    void setTcpTimeLimit(std::chrono::nanoseconds limit);

    WebSocketClientBase& m_client;
    std_utils::URL m_url;
    boost::asio::ip::tcp::resolver m_resolver;
    WebSocketStream m_stream;
    boost::asio::steady_timer m_readTimer;
    std::function<void()> m_endCallback;
    boost::beast::http::response<boost::beast::http::string_body> m_upgradeResponse;
    boost::beast::flat_buffer m_readBuffer;
    boost::beast::http::request<boost::beast::http::string_body> m_connectRequest;
    std::unique_ptr<boost::beast::http::response_parser<boost::beast::http::empty_body>> m_proxyParser;
    bool m_open = false;
    // Whether the TLS handshake completed, so that a TLS shutdown makes sense.
    bool m_tlsEstablished = false;
    bool m_shutdownStarted = false;
};

}  // namespace vadiz
