#include "test_support/signaling_test_server.h"

// cereal's RapidJSON settings first, as everywhere in the project.
#include <cereal/archives/json.hpp>
#include <rapidjson/document.h>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace test_support {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string withExtra(std::string head, std::string_view extra) {
    if (!extra.empty()) {
        head += ",";
        head += extra;
    }
    return head + "}";
}

}  // namespace

struct SignalingTestServer::Impl {
    struct Connection : std::enable_shared_from_this<Connection> {
        Connection(Impl& owner, tcp::socket socket, std::size_t index)
            : impl(owner), stream(std::move(socket), owner.sslContext), index(index) {}

        Impl& impl;
        websocket::stream<beast::ssl_stream<beast::tcp_stream>> stream;
        std::size_t index;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        std::deque<std::pair<bool, std::string>> outgoing;  // (text, payload)
        bool open = false;
        bool ended = false;

        void start() {
            beast::get_lowest_layer(stream).expires_after(std::chrono::seconds(10));
            stream.next_layer().async_handshake(net::ssl::stream_base::server,
                                                [self = shared_from_this()](beast::error_code error) {
                                                    self->onTlsHandshake(error);
                                                });
        }

        void onTlsHandshake(beast::error_code error) {
            if (error) {
                impl.update([&] { ++impl.tlsFailures; });
                return;
            }
            http::async_read(stream.next_layer(), buffer, request,
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 self->onRequest(error);
                             });
        }

        void onRequest(beast::error_code error) {
            if (error) return;
            UpgradeRequest seen;
            seen.target = std::string(request.target());
            seen.host = std::string(request[http::field::host]);
            if (const char* name = SSL_get_servername(stream.next_layer().native_handle(), TLSEXT_NAMETYPE_host_name)) {
                seen.serverName = name;
            }
            for (const auto& field : request) {
                seen.fields += fmt::format("{}: {}\n", std::string(field.name_string()), std::string(field.value()));
            }
            const std::optional<unsigned> refuse = impl.refuseStatus();
            seen.refused = refuse.has_value() || !websocket::is_upgrade(request);
            impl.update([&] { impl.upgradeRequests.push_back(seen); });
            if (seen.refused) {
                auto response = std::make_shared<http::response<http::string_body>>(
                    static_cast<http::status>(refuse.value_or(400)), request.version());
                response->set(http::field::connection, "close");
                response->body() = "refused";
                response->prepare_payload();
                http::async_write(stream.next_layer(), *response,
                                  [self = shared_from_this(), response](beast::error_code, std::size_t) {
                                      self->stream.next_layer().async_shutdown([self](beast::error_code) {
                                          beast::get_lowest_layer(self->stream).close();
                                      });
                                  });
                return;
            }
            // Known from now on, so that frames sent while the accept is under
            // way wait for it instead of missing the connection.
            impl.update([&] { impl.connections.push_back(shared_from_this()); });
            beast::get_lowest_layer(stream).expires_never();
            stream.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
            websocket::permessage_deflate deflate;
            deflate.server_enable = true;
            stream.set_option(deflate);
            // One frame per message: an oversized message shows its size in
            // the first frame header.
            stream.auto_fragment(false);
            stream.async_accept(request, [self = shared_from_this()](beast::error_code error) {
                self->onAccept(error);
            });
        }

        void onAccept(beast::error_code error) {
            if (error) {
                impl.update([&] { ended = true; });
                outgoing.clear();
                return;
            }
            open = true;
            impl.update([&] { ++impl.accepted; });
            read();
            if (!outgoing.empty()) writeFront();
        }

        void read() {
            stream.async_read(buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
                self->onRead(error);
            });
        }

        void onRead(beast::error_code error) {
            if (error) {
                const auto code = stream.reason().code;
                const bool gotClose = error == websocket::error::closed;
                open = false;
                impl.update([&] {
                    if (gotClose) impl.closeCodes[index] = static_cast<std::uint16_t>(code);
                    ended = true;
                });
                beast::get_lowest_layer(stream).close();
                return;
            }
            Frame frame{index, stream.got_text(), beast::buffers_to_string(buffer.data())};
            buffer.consume(buffer.size());
            // Answered before it is recorded: once a test sees the frame, the
            // server's reaction to it is settled.
            if (frame.text) handleText(frame.payload);
            impl.update([&] { impl.frames.push_back(frame); });
            read();
        }

        void handleText(const std::string& text) {
            rapidjson::Document document;
            document.Parse(text.c_str(), text.size());
            if (document.HasParseError() || !document.IsObject()) return;
            const auto name = document.FindMember("command");
            const auto sequence = document.FindMember("sequence");
            if (name == document.MemberEnd() || !name->value.IsString() || sequence == document.MemberEnd() ||
                !sequence->value.IsInt64()) {
                return;
            }
            Command command{index, name->value.GetString(), sequence->value.GetInt64(), text};
            CommandHandler handler;
            bool answer = false;
            impl.update([&] {
                impl.commands.push_back(command);
                handler = impl.commandHandler;
                answer = impl.answerCommands && !impl.silent;
            });
            if (!answer) return;
            std::vector<std::string> replies =
                handler ? handler(command) : std::vector<std::string>{impl.owner->responseFor(command)};
            for (auto& reply : replies) send(true, std::move(reply));
        }

        // On the connection's strand.
        void send(bool text, std::string payload) {
            if (ended) return;
            const bool idle = outgoing.empty();
            outgoing.emplace_back(text, std::move(payload));
            if (idle && open) writeFront();
        }

        void writeFront() {
            stream.text(outgoing.front().first);
            stream.async_write(net::buffer(outgoing.front().second),
                               [self = shared_from_this()](beast::error_code error, std::size_t) {
                                   self->outgoing.pop_front();
                                   if (error) {
                                       self->outgoing.clear();
                                       return;
                                   }
                                   if (!self->outgoing.empty()) self->writeFront();
                               });
        }
    };

    SignalingTestServer* owner = nullptr;
    net::io_context ioContext;
    net::ssl::context sslContext{net::ssl::context::tls_server};
    tcp::acceptor acceptor{ioContext};
    std::thread thread;
    std::atomic<std::int64_t> nextStamp{1};

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::optional<unsigned> refuse;
    CommandHandler commandHandler;
    bool answerCommands = true;
    bool silent = false;
    std::vector<UpgradeRequest> upgradeRequests;
    std::vector<std::shared_ptr<Connection>> connections;
    std::size_t accepted = 0;
    std::size_t tlsFailures = 0;
    std::vector<Frame> frames;
    std::vector<Command> commands;
    std::map<std::size_t, std::uint16_t> closeCodes;
    std::size_t nextIndex = 0;

    template <typename F>
    void update(F&& change) {
        {
            const std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }

    template <typename Predicate>
    bool waitUntil(std::chrono::milliseconds timeout, Predicate predicate) const {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }

    std::optional<unsigned> refuseStatus() const {
        const std::lock_guard lock(mutex);
        return refuse;
    }

    void accept() {
        // A raw pointer: handlers never run after the destructor's stop and
        // join, and a shared one would keep the Impl alive through its own
        // I/O context.
        acceptor.async_accept(net::make_strand(ioContext), [self = this](beast::error_code error, tcp::socket socket) {
            if (error) return;  // closed: the server is going away
            std::size_t index = 0;
            self->update([&] { index = self->nextIndex++; });
            std::make_shared<Connection>(*self, std::move(socket), index)->start();
            self->accept();
        });
    }

    std::shared_ptr<Connection> newestOpen() const {
        const std::lock_guard lock(mutex);
        for (auto it = connections.rbegin(); it != connections.rend(); ++it) {
            if (!(*it)->ended) return *it;
        }
        return nullptr;
    }

    // Runs `action` on the newest open connection's strand.
    template <typename Action>
    bool onNewest(Action action) {
        const auto connection = newestOpen();
        if (!connection) return false;
        net::post(connection->stream.get_executor(), [connection, action = std::move(action)]() mutable {
            action(*connection);
        });
        return true;
    }

    bool sendOnNewest(bool text, std::string payload, bool evenWhenSilent = false) {
        {
            const std::lock_guard lock(mutex);
            if (silent && !evenWhenSilent) return false;
        }
        return onNewest([text, payload = std::move(payload)](Connection& connection) mutable {
            connection.send(text, std::move(payload));
        });
    }
};

SignalingTestServer::SignalingTestServer(Options options) : m_impl(std::make_shared<Impl>()) {
    m_impl->owner = this;
    m_host = options.host;
    auto& ssl = m_impl->sslContext;
    ssl.use_certificate_chain(net::buffer(options.identity.certificateChainPem));
    ssl.use_private_key(net::buffer(options.identity.privateKeyPem), net::ssl::context::pem);
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(net::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->ioContext.run(); });
}

SignalingTestServer::~SignalingTestServer() {
    m_impl->ioContext.stop();
    m_impl->thread.join();
    // Connections hold the Impl by reference from handlers that die with
    // the I/O context; drop them before it.
    m_impl->connections.clear();
}

std::uint16_t SignalingTestServer::port() const {
    return m_impl->acceptor.local_endpoint().port();
}

std::string SignalingTestServer::url(std::string_view pathAndQuery) const {
    return fmt::format("wss://{}:{}{}", m_host, port(), pathAndQuery);
}

std::string SignalingTestServer::responseFor(const Command& command, std::string_view extraMembers) {
    return withExtra(fmt::format(R"({{"type":"response","response":{},"sequence":{},"stamp":{})",
                                 jsonString(command.name), command.sequence, m_impl->nextStamp++),
                     extraMembers);
}

std::string SignalingTestServer::errorFor(const Command& command, std::string_view errorName,
                                          std::string_view extraMembers) {
    return withExtra(fmt::format(R"({{"type":"error","error":{},"sequence":{},"stamp":{})", jsonString(errorName),
                                 command.sequence, m_impl->nextStamp++),
                     extraMembers);
}

void SignalingTestServer::setRefuseUpgrade(std::optional<unsigned> httpStatus) {
    m_impl->update([&] { m_impl->refuse = httpStatus; });
}

void SignalingTestServer::setCommandHandler(CommandHandler handler) {
    m_impl->update([&] { m_impl->commandHandler = std::move(handler); });
}

void SignalingTestServer::setAnswerCommands(bool answer) {
    m_impl->update([&] { m_impl->answerCommands = answer; });
}

void SignalingTestServer::setSilent(bool silent) {
    m_impl->update([&] { m_impl->silent = silent; });
}

bool SignalingTestServer::sendText(std::string text) {
    return m_impl->sendOnNewest(true, std::move(text));
}

bool SignalingTestServer::sendBinary(std::string payload) {
    return m_impl->sendOnNewest(false, std::move(payload));
}

bool SignalingTestServer::sendPing() {
    return m_impl->sendOnNewest(true, "ping");
}

bool SignalingTestServer::pushNotification(std::string_view name, std::string_view extraMembers,
                                           std::optional<std::int64_t> stamp) {
    {
        const std::lock_guard lock(m_impl->mutex);
        if (m_impl->silent) return false;
    }
    const std::int64_t value = stamp ? *stamp : m_impl->nextStamp++;
    return m_impl->sendOnNewest(
        true, withExtra(fmt::format(R"({{"type":"notification","notification":{},"stamp":{})", jsonString(name), value),
                        extraMembers));
}

bool SignalingTestServer::sendOversized(std::size_t bytes) {
    return m_impl->sendOnNewest(true, std::string(bytes, 'x'));
}

bool SignalingTestServer::sendInvalidUtf8() {
    return m_impl->sendOnNewest(true, std::string("{\"bad\":\"\xff\xfe\xc3\x28\"}"));
}

bool SignalingTestServer::dropConnection() {
    return m_impl->onNewest([](Impl::Connection& connection) {
        connection.open = false;
        beast::error_code ignored;
        auto& socket = beast::get_lowest_layer(connection.stream).socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    });
}

bool SignalingTestServer::close(std::uint16_t code, std::string reason) {
    return m_impl->onNewest([code, reason = std::move(reason)](Impl::Connection& connection) {
        websocket::close_reason why(code);
        why.reason = reason;
        connection.stream.async_close(why, [self = connection.shared_from_this()](beast::error_code) {});
    });
}

std::vector<SignalingTestServer::UpgradeRequest> SignalingTestServer::upgradeRequests() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->upgradeRequests;
}

std::size_t SignalingTestServer::connectionCount() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->accepted;
}

std::size_t SignalingTestServer::openConnectionCount() const {
    const std::lock_guard lock(m_impl->mutex);
    std::size_t count = 0;
    for (const auto& connection : m_impl->connections) count += connection->ended ? 0 : 1;
    return count;
}

std::size_t SignalingTestServer::tlsFailureCount() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->tlsFailures;
}

std::vector<SignalingTestServer::Frame> SignalingTestServer::frames() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->frames;
}

std::vector<std::string> SignalingTestServer::texts() const {
    std::vector<std::string> result;
    for (const auto& frame : frames()) result.push_back(frame.payload);
    return result;
}

std::vector<SignalingTestServer::Command> SignalingTestServer::commands() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->commands;
}

std::optional<std::uint16_t> SignalingTestServer::closeCode(std::size_t connection) const {
    const std::lock_guard lock(m_impl->mutex);
    const auto it = m_impl->closeCodes.find(connection);
    if (it == m_impl->closeCodes.end()) return std::nullopt;
    return it->second;
}

bool SignalingTestServer::waitForUpgradeRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->waitUntil(timeout, [&] { return m_impl->upgradeRequests.size() >= count; });
}

bool SignalingTestServer::waitForConnections(std::size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->waitUntil(timeout, [&] { return m_impl->accepted >= count; });
}

bool SignalingTestServer::waitForFrames(std::size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->waitUntil(timeout, [&] { return m_impl->frames.size() >= count; });
}

bool SignalingTestServer::waitForTlsFailures(std::size_t count, std::chrono::milliseconds timeout) const {
    return m_impl->waitUntil(timeout, [&] { return m_impl->tlsFailures >= count; });
}

bool SignalingTestServer::waitForDisconnect(std::size_t connection, std::chrono::milliseconds timeout) const {
    return m_impl->waitUntil(timeout, [&] {
        for (const auto& c : m_impl->connections) {
            if (c->index == connection) return c->ended;
        }
        return false;
    });
}

std::optional<std::uint16_t> SignalingTestServer::waitForCloseCode(std::size_t connection,
                                                                   std::chrono::milliseconds timeout) const {
    m_impl->waitUntil(timeout, [&] { return m_impl->closeCodes.count(connection) > 0; });
    return closeCode(connection);
}

}  // namespace test_support
