#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A plain HTTP/1.1 server on 127.0.0.1 (ephemeral port) whose answers come
// from a handler: serves CRLs and OCSP answers to the revocation check, and
// whatever else a test needs over http. Records every request. Its own
// thread; the handler runs there; members callable from any thread.
class HttpTestServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::string body;
    };
    struct Response {
        unsigned status = 200;
        std::string contentType = "application/octet-stream";
        std::string body;
    };
    using Handler = std::function<Response(const Request&)>;

    explicit HttpTestServer(Handler handler);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const;
    // "http://127.0.0.1:<port>" followed by `target`.
    std::string url(std::string_view target) const;
    void setHandler(Handler handler);
    std::vector<Request> requests() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace test_support
