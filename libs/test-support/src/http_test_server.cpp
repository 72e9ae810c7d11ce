#include "test_support/http_test_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include <mutex>
#include <thread>

namespace test_support {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

struct HttpTestServer::Impl {
    struct Connection : std::enable_shared_from_this<Connection> {
        Connection(Impl& owner, tcp::socket socket) : impl(owner), stream(std::move(socket)) {}

        Impl& impl;
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;

        void read() {
            request = {};
            stream.expires_after(std::chrono::seconds(10));
            http::async_read(stream, buffer, request, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (!error) self->answer();
            });
        }

        void answer() {
            Request seen{std::string(request.method_string()), std::string(request.target()), request.body()};
            Handler handler;
            {
                const std::lock_guard lock(impl.mutex);
                impl.requests.push_back(seen);
                handler = impl.handler;
            }
            const Response reply = handler ? handler(seen) : Response{404, "text/plain", "no handler"};
            response = http::response<http::string_body>(static_cast<http::status>(reply.status), request.version());
            response.set(http::field::content_type, reply.contentType);
            response.body() = reply.body;
            response.keep_alive(request.keep_alive());
            response.prepare_payload();
            http::async_write(stream, response, [self = shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return;
                if (self->response.keep_alive()) {
                    self->read();
                } else {
                    beast::error_code ignored;
                    self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
                }
            });
        }
    };

    net::io_context ioContext;
    tcp::acceptor acceptor{ioContext};
    std::thread thread;
    mutable std::mutex mutex;
    Handler handler;
    std::vector<Request> requests;

    void accept() {
        acceptor.async_accept([this](beast::error_code error, tcp::socket socket) {
            if (error) return;
            std::make_shared<Connection>(*this, std::move(socket))->read();
            accept();
        });
    }
};

HttpTestServer::HttpTestServer(Handler handler) : m_impl(std::make_shared<Impl>()) {
    m_impl->handler = std::move(handler);
    const tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), 0);
    m_impl->acceptor.open(endpoint.protocol());
    m_impl->acceptor.set_option(net::socket_base::reuse_address(true));
    m_impl->acceptor.bind(endpoint);
    m_impl->acceptor.listen();
    m_impl->accept();
    m_impl->thread = std::thread([impl = m_impl.get()] { impl->ioContext.run(); });
}

HttpTestServer::~HttpTestServer() {
    m_impl->ioContext.stop();
    m_impl->thread.join();
}

std::uint16_t HttpTestServer::port() const {
    return m_impl->acceptor.local_endpoint().port();
}

std::string HttpTestServer::url(std::string_view target) const {
    return fmt::format("http://127.0.0.1:{}{}", port(), target);
}

void HttpTestServer::setHandler(Handler handler) {
    const std::lock_guard lock(m_impl->mutex);
    m_impl->handler = std::move(handler);
}

std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
    const std::lock_guard lock(m_impl->mutex);
    return m_impl->requests;
}

}  // namespace test_support
