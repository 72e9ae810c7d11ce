#include "page_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace interop {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

}  // namespace

class PageServer::Impl {
public:
  explicit Impl(std::string page_html);
  ~Impl();

  std::uint16_t port() const { return m_port; }
  const std::string& error() const { return m_error; }

  void send(std::string text);
  std::optional<PageMessage> waitFor(const Match& match, std::chrono::milliseconds timeout,
                                     const std::function<bool()>& give_up);
  void setHandler(std::string type, Handler handler);
  void clearHandlers();
  std::vector<PageMessage> pending() const;

private:
  class HttpSession;
  class WsSession;

  void accept();
  // Server thread only.
  void onPageOpen(const std::shared_ptr<WsSession>& session);
  void onPageClosed(const WsSession* session, const std::string& why);
  void onText(std::string text);
  void deliver(PageMessage message);

  const std::string m_page;
  // Declared first so that it outlives every socket below.
  asio::io_context m_io;
  tcp::acceptor m_acceptor{m_io};
  std::uint16_t m_port = 0;
  std::string m_error;

  // Server thread only.
  std::shared_ptr<WsSession> m_page_socket;
  std::deque<std::string> m_unsent;

  mutable std::mutex m_inbox_mutex;
  std::condition_variable m_inbox_changed;
  std::deque<PageMessage> m_inbox;

  // Held while a handler runs, so that clearHandlers() waits for it.
  std::mutex m_handler_mutex;
  std::map<std::string, Handler, std::less<>> m_handlers;

  std::thread m_thread;
};

// Reads one request; answers it or hands the socket to a WsSession.
class PageServer::Impl::HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
  HttpSession(tcp::socket socket, Impl* server) : m_stream(std::move(socket)), m_server(server) {}

  void start() {
    auto self = shared_from_this();
    http::async_read(m_stream, m_buffer, m_request,
                     [self](error_code ec, std::size_t) { self->onRequest(ec); });
  }

private:
  void onRequest(error_code ec);

  beast::tcp_stream m_stream;
  beast::flat_buffer m_buffer;
  http::request<http::string_body> m_request;
  http::response<http::string_body> m_response;
  Impl* m_server;
};

// The page's WebSocket: one read always pending, writes queued one at a time.
class PageServer::Impl::WsSession : public std::enable_shared_from_this<WsSession> {
public:
  WsSession(tcp::socket socket, Impl* server) : m_ws(std::move(socket)), m_server(server) {}

  void accept(http::request<http::string_body> request) {
    m_request = std::move(request);
    m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    auto self = shared_from_this();
    m_ws.async_accept(m_request, [self](error_code ec) {
      if (ec) return;
      self->m_server->onPageOpen(self);
      self->read();
    });
  }

  void write(std::string text) {
    m_out.push_back(std::move(text));
    if (m_out.size() == 1) writeFront();
  }

  void close() {
    error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
  }

private:
  void read() {
    auto self = shared_from_this();
    m_ws.async_read(m_in, [self](error_code ec, std::size_t) {
      if (ec) {
        self->m_server->onPageClosed(self.get(), ec.message());
        return;
      }
      std::string text = beast::buffers_to_string(self->m_in.data());
      self->m_in.consume(self->m_in.size());
      self->m_server->onText(std::move(text));
      self->read();
    });
  }

  void writeFront() {
    auto self = shared_from_this();
    m_ws.text(true);
    m_ws.async_write(asio::buffer(m_out.front()), [self](error_code ec, std::size_t) {
      self->m_out.pop_front();
      if (ec) {
        self->m_out.clear();
        return;
      }
      if (!self->m_out.empty()) self->writeFront();
    });
  }

  websocket::stream<beast::tcp_stream> m_ws;
  http::request<http::string_body> m_request;
  beast::flat_buffer m_in;
  std::deque<std::string> m_out;
  Impl* m_server;
};

void PageServer::Impl::HttpSession::onRequest(error_code ec) {
  if (ec) return;
  if (websocket::is_upgrade(m_request)) {
    if (m_request.target() != "/ws") return;
    std::make_shared<WsSession>(m_stream.release_socket(), m_server)->accept(std::move(m_request));
    return;
  }
  const bool page = m_request.method() == http::verb::get && m_request.target() == "/";
  m_response.version(m_request.version());
  m_response.result(page ? http::status::ok : http::status::not_found);
  m_response.set(http::field::content_type, page ? "text/html; charset=utf-8" : "text/plain");
  m_response.set(http::field::cache_control, "no-store");
  m_response.body() = page ? m_server->m_page : std::string("not found\n");
  // One request per connection keeps the sessions trivial.
  m_response.keep_alive(false);
  m_response.prepare_payload();
  auto self = shared_from_this();
  http::async_write(m_stream, m_response, [self](error_code, std::size_t) {
    error_code ignored;
    self->m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  });
}

PageServer::Impl::Impl(std::string page_html) : m_page(std::move(page_html)) {
  error_code ec;
  const tcp::endpoint loopback(asio::ip::address_v4::loopback(), 0);
  m_acceptor.open(loopback.protocol(), ec);
  if (!ec) m_acceptor.bind(loopback, ec);
  if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    m_error = "page server cannot listen on 127.0.0.1: " + ec.message();
    return;
  }
  m_port = m_acceptor.local_endpoint().port();
  accept();
  m_thread = std::thread([this] { m_io.run(); });
}

PageServer::Impl::~Impl() {
  clearHandlers();
  if (m_thread.joinable()) {
    asio::post(m_io, [this] {
      error_code ignored;
      m_acceptor.close(ignored);
      if (m_page_socket) m_page_socket->close();
      m_io.stop();
    });
    m_thread.join();
  }
  // Sessions still referenced by pending handlers go with the io_context.
  m_page_socket.reset();
}

void PageServer::Impl::accept() {
  m_acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) return;
    if (!ec) std::make_shared<HttpSession>(std::move(socket), this)->start();
    accept();
  });
}

void PageServer::Impl::send(std::string text) {
  asio::post(m_io, [this, text = std::move(text)]() mutable {
    if (m_page_socket) {
      m_page_socket->write(std::move(text));
    } else {
      m_unsent.push_back(std::move(text));
    }
  });
}

void PageServer::Impl::onPageOpen(const std::shared_ptr<WsSession>& session) {
  // A reloaded page replaces the old socket.
  if (m_page_socket) m_page_socket->close();
  m_page_socket = session;
  for (auto& text : m_unsent) m_page_socket->write(std::move(text));
  m_unsent.clear();
}

void PageServer::Impl::onPageClosed(const WsSession* session, const std::string& why) {
  if (m_page_socket.get() != session) return;
  m_page_socket.reset();
  deliver(PageMessage::Parse(PageMessage::Make("page-disconnected", {{"reason", why}})));
}

void PageServer::Impl::onText(std::string text) { deliver(PageMessage::Parse(std::move(text))); }

void PageServer::Impl::deliver(PageMessage message) {
  {
    std::lock_guard handler_lock(m_handler_mutex);
    if (auto it = m_handlers.find(message.type); it != m_handlers.end()) {
      it->second(message);
      return;
    }
  }
  std::lock_guard lock(m_inbox_mutex);
  m_inbox.push_back(std::move(message));
  m_inbox_changed.notify_all();
}

std::optional<PageMessage> PageServer::Impl::waitFor(const Match& match,
                                                     std::chrono::milliseconds timeout,
                                                     const std::function<bool()>& give_up) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  std::unique_lock lock(m_inbox_mutex);
  while (true) {
    for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
      if (match(*it)) {
        PageMessage found = std::move(*it);
        m_inbox.erase(it);
        return found;
      }
    }
    const auto now = clock::now();
    if (now >= deadline) return std::nullopt;
    if (give_up) {
      lock.unlock();
      const bool stop = give_up();
      lock.lock();
      if (stop) return std::nullopt;
    }
    m_inbox_changed.wait_for(lock, std::min<clock::duration>(deadline - now, std::chrono::milliseconds(200)));
  }
}

void PageServer::Impl::setHandler(std::string type, Handler handler) {
  std::lock_guard lock(m_handler_mutex);
  m_handlers[std::move(type)] = std::move(handler);
}

void PageServer::Impl::clearHandlers() {
  std::lock_guard lock(m_handler_mutex);
  m_handlers.clear();
}

std::vector<PageMessage> PageServer::Impl::pending() const {
  std::lock_guard lock(m_inbox_mutex);
  return {m_inbox.begin(), m_inbox.end()};
}

PageServer::PageServer(std::string page_html) : m_impl(std::make_unique<Impl>(std::move(page_html))) {}
PageServer::~PageServer() = default;
std::uint16_t PageServer::port() const { return m_impl->port(); }
const std::string& PageServer::error() const { return m_impl->error(); }
void PageServer::send(std::string text) { m_impl->send(std::move(text)); }
std::optional<PageMessage> PageServer::waitFor(const Match& match, std::chrono::milliseconds timeout,
                                               const std::function<bool()>& give_up) {
  return m_impl->waitFor(match, timeout, give_up);
}
void PageServer::setHandler(std::string type, Handler handler) {
  m_impl->setHandler(std::move(type), std::move(handler));
}
void PageServer::clearHandlers() { m_impl->clearHandlers(); }
std::vector<PageMessage> PageServer::pending() const { return m_impl->pending(); }

}  // namespace interop
