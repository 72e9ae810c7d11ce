#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// An HTTP CONNECT proxy on 127.0.0.1 (ephemeral port) for tests: reads one
// request head per connection, records it, connects to the named target and
// tunnels bytes both ways. Optionally answers with another status (then
// closes without tunnelling). Its own threads; members callable from any
// thread.
class ConnectProxy {
public:
    struct Options {
        // Status to answer instead of 200 (for example 407); no tunnel then.
        std::optional<unsigned> refuseStatus;
    };

    ConnectProxy();
    explicit ConnectProxy(Options options);
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    std::string address() const { return "127.0.0.1"; }
    std::uint16_t port() const;

    // Request heads received, as text (request line and fields, CRLF each).
    std::vector<std::string> requests() const;
    // Tunnels opened to a target.
    std::size_t tunnelCount() const;
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace test_support
