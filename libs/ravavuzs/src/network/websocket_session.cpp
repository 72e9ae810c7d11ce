#include "websocket_session.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/ssl.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "std_utils/assert_is_current.h"
#include "vadiz/network/log_with_body.h"
#include "write_task.h"

namespace vadiz {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {

void logProgress(spdlog::level::level_enum level, std::string_view operation, std::string_view word) {
    spdlog::log(level, "{} {}", operation, word);
}

void logProgress(std::string_view operation, std::string_view word) {
    logProgress(spdlog::level::info, operation, word);
}

void logProgress(std::string_view operation, std::string_view word, const std::string& detail) {
    spdlog::info("{} {}; {}", operation, word, detail);
}

std::string_view frameName(websocket::frame_type kind) {
    switch (kind) {
    case websocket::frame_type::close: return "close";
    case websocket::frame_type::ping: return "ping";
    case websocket::frame_type::pong: return "pong";
    }
    return {};
}

// IPv6 addresses need brackets in an authority ("[::1]:443"), or the port
// would read as part of the address.
std::string authorityHost(const boost::asio::ip::address& address) {
    return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

}  // namespace

WebSocketClientBase::Session::Session(WebSocketClientBase& client)
    : m_client(client),
      m_resolver(boost::asio::make_strand(client.m_ioContext)),
      m_stream(makeSSLStream(client.m_sslContext, boost::asio::make_strand(client.m_ioContext), nullptr)),
      m_readTimer(client.m_ioContext) {
    m_endCallback = [this] {
        WebSocketClientBase& owner = m_client;
        // The client is being destroyed with this session still held by a
        // pending handler: its hooks are gone.
        if (owner.m_destroying.load()) return;
        boost::asio::dispatch(owner.m_clientStrand, [&owner] { owner.handleSessionDownImpl(); });
    };
    m_stream.control_callback([this](websocket::frame_type kind, beast::string_view payload) {
        spdlog::debug("Received '{}' frame\n{}", frameName(kind), std::string_view(payload.data(), payload.size()));
        if (kind == websocket::frame_type::close) {
            m_client.handleCloseFrameImpl(std::string_view(payload.data(), payload.size()));
        }
    });
}

WebSocketClientBase::Session::~Session() {
    if (m_endCallback) runEndCallback();
}

void WebSocketClientBase::Session::runEndCallback() {
    // Emptied before it acts, so that it can never run twice.
    auto callback = std::move(m_endCallback);
    m_endCallback = nullptr;
    if (callback) callback();
}

void WebSocketClientBase::Session::setUrl(std_utils::URL url) {
    m_url = std::move(url);
    const std::string host(m_url.hostName());
    SSL* ssl = m_stream.next_layer().native_handle();
    SSL_set1_host(ssl, host.c_str());
    // Servers that host several names pick their certificate by the server
    // name indication; an address literal is not a name and is not sent.
    boost::system::error_code notAnAddress;
    boost::asio::ip::make_address(host, notAnAddress);
    if (notAnAddress) SSL_set_tlsext_host_name(ssl, host.c_str());
}

void WebSocketClientBase::Session::setTcpTimeLimit(std::chrono::nanoseconds limit) {
    auto& tcp = beast::get_lowest_layer(m_stream);
    if (limit == std::chrono::nanoseconds::max()) {
        tcp.expires_never();
    } else {
        tcp.expires_after(limit);
    }
}

bool WebSocketClientBase::Session::onError(Stage stage, const boost::system::error_code& error,
                                           std::optional<std::string> text) {
    const std::string name = text ? std::move(*text) : std::string(toString(stage));
    // Once this side is shutting down, a step that fails on the closed socket
    // was cut short by us, as if cancelled.
    const bool cutShort = m_shutdownStarted && stage != Stage::SslShutdown;
    if (error == websocket::error::closed || error == boost::system::errc::operation_canceled || cutShort) {
        spdlog::info("On {}: {}", name, error.message());
        return false;
    }
    spdlog::error("On {}: {}", name, error.message());
    return m_client.handleErrorImpl(stage, error);
}

void WebSocketClientBase::Session::run() {
    const std::string host(m_url.hostName());
    const std::string port(m_url.portOrDefault());
    logProgress("DNS resolve", "enqueued", fmt::format("host:port is {}:{}", host, port));
    m_resolver.async_resolve(host, port,
                             [self = shared_from_this()](const boost::system::error_code& error, Endpoints endpoints) {
                                 if (self->m_client.m_proxyAddress) {
                                     self->onProxyResolve(error, endpoints);
                                 } else {
                                     self->onResolve(error, endpoints);
                                 }
                             });
}

void WebSocketClientBase::Session::onResolve(const boost::system::error_code& error, const Endpoints& endpoints) {
    if (error && !onError(Stage::DnsResolve, error)) return;
    logProgress("DNS resolve", "done");
    logProgress("TCP connect", "enqueued");
    setTcpTimeLimit(m_client.m_config.connectTimeout);
    beast::get_lowest_layer(m_stream).async_connect(
        endpoints, [self = shared_from_this()](const boost::system::error_code& error, const Endpoint& endpoint) {
            self->onConnect(error, endpoint);
        });
}

void WebSocketClientBase::Session::onProxyResolve(const boost::system::error_code& error, const Endpoints& endpoints) {
    if (error && !onError(Stage::DnsResolve, error)) return;
    logProgress("DNS resolve", "done");
    logProgress("TCP proxy connect", "enqueued");
    boost::system::error_code parseError;
    const auto proxyAddress = boost::asio::ip::make_address_v4(*m_client.m_proxyAddress, parseError);
    if (parseError) {
        // Not a dotted IPv4 address: there is nothing to connect to.
        onError(Stage::TcpProxyConnect, parseError);
        return;
    }
    const Endpoint proxy(proxyAddress, m_client.m_proxyPort);
    const Endpoint target = endpoints.empty() ? Endpoint() : endpoints.begin()->endpoint();
    beast::get_lowest_layer(m_stream).expires_never();
    beast::get_lowest_layer(m_stream).async_connect(
        proxy, [self = shared_from_this(), target](const boost::system::error_code& error) {
            self->onProxyConnect(error, target);
        });
}

void WebSocketClientBase::Session::onProxyConnect(const boost::system::error_code& error, const Endpoint& target) {
    if (error && !onError(Stage::TcpProxyConnect, error)) return;
    const std::string address = target.address().to_string();
    logProgress("TCP proxy connect", "done", fmt::format("IP:port is {}:{}", address, target.port()));
    logProgress("TCP connect", "enqueued");

    const std::string host = authorityHost(target.address());
    m_connectRequest = {};
    m_connectRequest.method(http::verb::connect);
    m_connectRequest.target(fmt::format("{}:{}", host, target.port()));
    m_connectRequest.version(11);
    m_connectRequest.set(http::field::host, host);
    m_connectRequest.set(http::field::proxy_connection, "keep-alive");
    m_connectRequest.set(http::field::connection, "keep-alive");

    auto& tcp = beast::get_lowest_layer(m_stream);
    http::async_write(tcp, m_connectRequest,
                      [self = shared_from_this(), target](const boost::system::error_code& error, std::size_t) {
                          if (error && !self->onError(Stage::SocketWrite, error)) return;
                          self->m_proxyParser = std::make_unique<http::response_parser<http::empty_body>>();
                          self->m_proxyParser->skip(true);
                          http::async_read_header(
                              beast::get_lowest_layer(self->m_stream), self->m_readBuffer, *self->m_proxyParser,
                              [self, target](const boost::system::error_code& error, std::size_t) {
                                  if (error && !self->onError(Stage::SocketRead, error)) return;
                                  // The status is not looked at: a refusing proxy
                                  // shows as a failed TLS handshake.
                                  self->m_proxyParser.reset();
                                  // Nothing the proxy sent may reach the WebSocket reader.
                                  self->m_readBuffer.consume(self->m_readBuffer.size());
                                  self->onConnect({}, target);
                              });
                      });
}

void WebSocketClientBase::Session::onConnect(const boost::system::error_code& error, const Endpoint& endpoint) {
    if (error && !onError(Stage::TcpConnect, error)) return;
    logProgress("TCP connect", "done", fmt::format("IP:port is {}:{}", endpoint.address().to_string(), endpoint.port()));
    logProgress("SSL handshake", "enqueued");
    setTcpTimeLimit(m_client.m_config.sslHandshakeTimeout);
    m_stream.next_layer().async_handshake(boost::asio::ssl::stream_base::client,
                                          [self = shared_from_this()](const boost::system::error_code& error) {
                                              self->onSSLHandshake(error);
                                          });
}

void WebSocketClientBase::Session::onSSLHandshake(const boost::system::error_code& error) {
    if (error && !onError(Stage::SslHandshake, error)) return;
    m_tlsEstablished = true;
    logProgress("SSL handshake", "done");
    std::string target = m_url.target();
    logProgress("WebSocket handshake", "enqueued", fmt::format("URL target is \"{}\"", target));
    // An HTTP request line needs a target; a URL without a path asks for "/".
    if (!target.starts_with('/')) target.insert(0, "/");

    // From here only the WebSocket layer and the read timer limit the connection.
    beast::get_lowest_layer(m_stream).expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = m_client.m_config.webSocketHandshakeTimeout;
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    m_stream.set_option(timeouts);
    if (m_client.m_config.permessageDeflate) {
        websocket::permessage_deflate deflate;
        deflate.client_enable = true;
        deflate.server_enable = false;
        deflate.server_max_window_bits = 15;
        deflate.client_max_window_bits = 15;
        deflate.server_no_context_takeover = false;
        deflate.client_no_context_takeover = false;
        deflate.compLevel = 8;
        deflate.memLevel = 4;
        m_stream.set_option(deflate);
    }
    std::string host = m_url.host();
    if (!m_url.port().empty()) host += ":" + m_url.port();
    m_stream.async_handshake(m_upgradeResponse, host, target,
                             [self = shared_from_this()](const boost::system::error_code& error) {
                                 self->onHandshake(error);
                             });
}

void WebSocketClientBase::Session::onHandshake(const boost::system::error_code& error) {
    if (error && !onError(Stage::WebSocketHandshake, error)) return;
    std::string fields;
    for (const auto& field : m_upgradeResponse) {
        const auto name = http::to_string(field.name());
        const auto value = field.value();
        fields += fmt::format("{}: {}\n", std::string_view(name.data(), name.size()),
                              std::string_view(value.data(), value.size()));
    }
    logWithBody(spdlog::level::debug, "Received HTTP response to WebSocket upgrade\n{}", fields);
    logProgress("WebSocket handshake", "done");

    restartReadTimer();
    readAsync(false);
    markOpen();
    auto self = shared_from_this();
    boost::asio::dispatch(m_client.m_clientStrand, [self] { self->m_client.handleSessionUpImpl(); });
}

void WebSocketClientBase::Session::markOpen() {
    boost::asio::dispatch(m_client.m_writeStrand, [self = shared_from_this()] {
        std_utils::assertIsCurrent(self->m_client.m_writeStrand);
        self->m_open = true;
        if (!self->m_client.m_writeQueue.empty()) self->doWriteAsync();
    });
}

void WebSocketClientBase::Session::readAsync(bool quiet) {
    spdlog::log(quiet ? spdlog::level::debug : spdlog::level::info, "Listening for messages");
    m_stream.async_read(m_readBuffer,
                        [self = shared_from_this()](const boost::system::error_code& error, std::size_t bytes) {
                            self->onRead(error, bytes);
                        });
}

void WebSocketClientBase::Session::onRead(const boost::system::error_code& error, std::size_t) {
    if (error) {
        // A failed read leaves the stream unusable: no further read, whatever
        // the hook says (another read would fail at once, forever).
        onError(Stage::WebSocketRead, error);
        return;
    }
    restartReadTimer();
    std::string text = beast::buffers_to_string(m_readBuffer.data());
    m_readBuffer.consume(m_readBuffer.size());
    const bool ping = text == "ping";
    if (ping) {
        handlePing();
    } else {
        logWithBody(spdlog::level::debug, "Received a message\n{}", text);
        m_client.handleMessageImpl(std::move(text));
    }
    readAsync(ping);
}

void WebSocketClientBase::Session::restartReadTimer() {
    const auto timeout = m_client.m_config.readTimeout;
    if (!m_stream.is_open() || timeout == kNoReadTimeout) {
        m_readTimer.cancel();
        return;
    }
    m_readTimer.expires_after(timeout);
    m_readTimer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted) return;
        logProgress(spdlog::level::warn, "WebSocket read", "timed out");
        self->m_readTimer.cancel();
        self->closeAsync(static_cast<websocket::close_code>(4000));
    });
}

void WebSocketClientBase::Session::handlePing() {
    spdlog::debug("Received a message\n{}", "ping");
    auto task = WriteTask::create(&m_client, boost::promise<void>(), "pong", "'pong'", true);
    writeAsync(std::move(task));
}

void WebSocketClientBase::Session::writeAsync(std::shared_ptr<WriteTask> task) {
    boost::asio::dispatch(m_client.m_writeStrand, [self = shared_from_this(), task = std::move(task)]() mutable {
        std_utils::assertIsCurrent(self->m_client.m_writeStrand);
        auto& queue = self->m_client.m_writeQueue;
        const bool wasEmpty = queue.empty();
        queue.push_back(std::move(task));
        if (wasEmpty && self->m_open) self->doWriteAsync();
    });
}

void WebSocketClientBase::Session::doWriteAsync() {
    std_utils::assertIsCurrent(m_client.m_writeStrand);
    auto& queue = m_client.m_writeQueue;
    while (!queue.empty() && queue.front()->isCompleted()) {
        // Timed out while it waited: never written.
        queue.pop_front();
        if (!m_open) return;
    }
    if (queue.empty()) return;
    const auto& task = queue.front();
    if (task->quiet()) {
        spdlog::debug("Sending {} {}\n{}", task->description(), "enqueued", task->message());
    } else {
        logWithBody(spdlog::level::debug, "Sending {} {}\n{}", task->description(), "enqueued", task->message());
    }
    // The task stays at the front, and so alive, until the write has ended:
    // its bytes are written in place.
    m_stream.async_write(boost::asio::buffer(task->message()),
                         boost::asio::bind_executor(m_client.m_writeStrand,
                                                    [self = shared_from_this()](const boost::system::error_code& error,
                                                                                std::size_t bytes) {
                                                        self->onWrite(error, bytes);
                                                    }));
}

void WebSocketClientBase::Session::onWrite(const boost::system::error_code& error, std::size_t) {
    std_utils::assertIsCurrent(m_client.m_writeStrand);
    auto& queue = m_client.m_writeQueue;
    if (queue.empty()) return;
    const auto task = queue.front();
    if (!task->isCompleted()) {
        if (error) {
            if (onError(Stage::WebSocketWrite, error, fmt::format("sending {}", task->description()))) {
                if (m_open && !queue.empty()) doWriteAsync();
            }
            return;
        }
        spdlog::log(task->quiet() ? spdlog::level::debug : spdlog::level::info, "Sending {} {}", task->description(),
                    "done");
        task->setDone();
    }
    queue.pop_front();
    if (m_open && !queue.empty()) doWriteAsync();
}

void WebSocketClientBase::Session::closeAsync(websocket::close_code code) {
    m_resolver.cancel();
    m_readTimer.cancel();
    boost::asio::dispatch(m_client.m_writeStrand, [self = shared_from_this(), code] {
        std_utils::assertIsCurrent(self->m_client.m_writeStrand);
        if (!self->m_stream.is_open()) {
            self->shutdownAsync();
            return;
        }
        if (!self->m_open) {
            logProgress(spdlog::level::warn, "WebSocket shutdown", "in progress");
            return;
        }
        logProgress("WebSocket shutdown", "enqueued");
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = self->m_client.m_config.closeTimeout;
        timeouts.idle_timeout = self->m_client.m_config.readTimeout;
        timeouts.keep_alive_pings = false;
        self->m_stream.set_option(timeouts);
        self->m_stream.async_close(websocket::close_reason(code), [self](const boost::system::error_code& error) {
            if (!error) {
                logProgress("WebSocket shutdown", "done");
                return;
            }
            if (self->onError(Stage::WebSocketShutdown, error)) {
                logProgress("WebSocket shutdown", "done");
                return;
            }
            self->shutdownAsync();
        });
        self->m_open = false;
    });
}

void WebSocketClientBase::Session::shutdownAsync() {
    // Both the read timer's close and a stop may come here; one shutdown is enough.
    if (m_shutdownStarted) return;
    m_shutdownStarted = true;
    logProgress("SSL shutdown", "enqueued");
    auto& tcp = beast::get_lowest_layer(m_stream);
    // End a pending connect or handshake first: the TLS shutdown must not
    // overlap them.
    tcp.cancel();
    // Never secured, or already torn down by the WebSocket layer after a
    // protocol failure: there is no TLS session left to shut down.
    if (!m_tlsEstablished || !tcp.socket().is_open()) {
        boost::asio::post(m_stream.get_executor(), [self = shared_from_this()] {
            self->onShutdown(boost::asio::error::operation_aborted);
        });
        return;
    }
    // A peer that never answers must not keep the session forever.
    setTcpTimeLimit(m_client.m_config.closeTimeout);
    m_stream.next_layer().async_shutdown(
        [self = shared_from_this()](const boost::system::error_code& error) { self->onShutdown(error); });
}

void WebSocketClientBase::Session::onShutdown(const boost::system::error_code& error) {
    if (error) {
        onError(Stage::SslShutdown, error);
    } else {
        logProgress("SSL shutdown", "done");
    }
    beast::get_lowest_layer(m_stream).close();
    logProgress("TCP shutdown", "done");
    if (m_endCallback) runEndCallback();
}

}  // namespace vadiz
