#include "test_support/connect_proxy.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <fmt/format.h>

#include <array>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace test_support {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using boost::system::error_code;

struct ConnectProxy::Impl {
    // One client connection and, once connected, its tunnel.
    struct Tunnel : std::enable_shared_from_this<Tunnel> {
        Tunnel(Impl& owner, tcp::socket socket)
            : impl(owner), client(std::move(socket)), target(owner.ioContext), resolver(owner.ioContext) {}

        Impl& impl;
        tcp::socket client;
        tcp::socket target;
        tcp::resolver resolver;
        net::streambuf head;
        std::string answer;
        std::array<char, 16384> up{};
        std::array<char, 16384> down{};

        void start() {
            net::async_read_until(client, head, "\r\n\r\n",
                                  [self = shared_from_this()](error_code error, std::size_t size) {
                                      if (!error) self->onHead(size);
                                  });
        }

        void onHead(std::size_t size) {
            std::string text(net::buffers_begin(head.data()), net::buffers_begin(head.data()) + size);
            head.consume(size);
            impl.update([&] { impl.requests.push_back(text); });
            if (impl.options.refuseStatus) {
                answer = fmt::format("HTTP/1.1 {} Refused\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                                     *impl.options.refuseStatus);
                net::async_write(client, net::buffer(answer), [self = shared_from_this()](error_code, std::size_t) {
                    error_code ignored;
                    self->client.shutdown(tcp::socket::shutdown_both, ignored);
                    self->client.close(ignored);
                });
                return;
            }
            // "CONNECT host:port HTTP/1.1"
            const auto firstSpace = text.find(' ');
            const auto secondSpace = text.find(' ', firstSpace + 1);
            if (text.rfind("CONNECT ", 0) != 0 || secondSpace == std::string::npos) return;
            std::string authority = text.substr(firstSpace + 1, secondSpace - firstSpace - 1);
            const auto colon = authority.rfind(':');
            if (colon == std::string::npos) return;
            std::string host = authority.substr(0, colon);
            const std::string port = authority.substr(colon + 1);
            if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
            resolver.async_resolve(host, port, [self = shared_from_this()](error_code error,
                                                                          tcp::resolver::results_type endpoints) {
                if (error) return;
                net::async_connect(self->target, endpoints,
                                   [self](error_code error, const tcp::endpoint&) { self->onTarget(error); });
            });
        }

        void onTarget(error_code error) {
            if (error) {
                answer = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
                net::async_write(client, net::buffer(answer), [self = shared_from_this()](error_code, std::size_t) {});
                return;
            }
            impl.update([&] { ++impl.tunnels; });
            answer = "HTTP/1.1 200 Connection established\r\n\r\n";
            net::async_write(client, net::buffer(answer), [self = shared_from_this()](error_code error, std::size_t) {
                if (error) return;
                if (self->head.size() > 0) {
                    // Bytes the client sent right behind its request head.
                    net::async_write(self->target, self->head.data(), [self](error_code error, std::size_t size) {
                        self->head.consume(size);
                        if (!error) self->pump(self->client, self->target, self->up);
                    });
                } else {
                    self->pump(self->client, self->target, self->up);
                }
                self->pump(self->target, self->client, self->down);
            });
        }

        void pump(tcp::socket& from, tcp::socket& to, std::array<char, 16384>& buffer) {
            from.async_read_some(net::buffer(buffer), [self = shared_from_this(), &from, &to, &buffer](
                                                          error_code error, std::size_t size) {
                if (error) {
                    error_code ignored;
                    to.shutdown(tcp::socket::shutdown_send, ignored);
                    return;
                }
                net::async_write(to, net::buffer(buffer.data(), size),
                                 [self, &from, &to, &buffer](error_code error, std::size_t) {
                                     if (error) {
                                         error_code ignored;
                                         from.close(ignored);
                                         return;
                                     }
                                     self->pump(from, to, buffer);
                                 });
            });
        }
    };

    explicit Impl(Options proxyOptions) : options(std::move(proxyOptions)) {}

    Options options;
    net::io_context ioContext;
    tcp::acceptor acceptor{ioContext};
    std::thread thread;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<std::string> requests;
    std::size_t tunnels = 0;

    template <typename F>
    void update(F&& change) {
        {
            const std::lock_guard lock(mutex);
            change();
        }
        changed.notify_all();
    }

    void accept() {
        acceptor.async_accept([this](error_code error, tcp::socket socket) {
            if (error) return;
            std::make_shared<Tunnel>(*this, std::move(socket))->start();
            accept();
        });
    }
};

ConnectProxy::ConnectProxy() : ConnectProxy(Options{}) {}

ConnectProxy::ConnectProxy(Options options) : m_impl(std::make_shared<Impl>(std::move(options))) {
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(net::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->ioContext.run(); });
}

ConnectProxy::~ConnectProxy() {
    m_impl->ioContext.stop();
    m_impl->thread.join();
}

std::uint16_t ConnectProxy::port() const {
    return m_impl->acceptor.local_endpoint().port();
}

std::vector<std::string> ConnectProxy::requests() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

std::size_t ConnectProxy::tunnelCount() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->tunnels;
}

bool ConnectProxy::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, timeout, [&] { return m_impl->requests.size() >= count; });
}

}  // namespace test_support
