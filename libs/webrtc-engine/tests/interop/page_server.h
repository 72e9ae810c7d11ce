#pragma once

// A loopback HTTP server for one test page: GET / returns the page, /ws is a
// plain WebSocket that relays JSON text both ways. Messages from the page wait
// in a queue (or go to a handler registered for their type). Owned by the
// test's ChromiumPeer; its sockets live on one thread of its own; every public
// function may be called from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_message.h"

namespace interop {

class PageServer {
public:
  using Handler = std::function<void(const PageMessage&)>;
  using Match = std::function<bool(const PageMessage&)>;

  // Listens on 127.0.0.1 at an ephemeral port; port() is 0 when that failed.
  explicit PageServer(std::string page_html);
  ~PageServer();
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;

  std::uint16_t port() const;
  const std::string& error() const;

  // Queued until the page's WebSocket is open; sent in order.
  void send(std::string text);

  // Takes the oldest queued message that matches, waiting up to `timeout`;
  // nullopt on time-out or as soon as `give_up` returns true (checked a few
  // times a second).
  std::optional<PageMessage> waitFor(const Match& match, std::chrono::milliseconds timeout,
                                     const std::function<bool()>& give_up = {});

  // Messages of `type` go to `handler` on the server's thread instead of the
  // queue. The handler must not call setHandler/clearHandlers.
  void setHandler(std::string type, Handler handler);
  // On return no handler runs any more.
  void clearHandlers();

  // Copies of the queued messages, oldest first.
  std::vector<PageMessage> pending() const;

private:
  class Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace interop
