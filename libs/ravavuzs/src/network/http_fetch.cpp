#include "http_fetch.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http.hpp>
#include <fmt/format.h>

#include <exception>

#include "std_utils/url.h"

namespace vadiz::network {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

HttpFetchResult httpFetch(std::string_view url,
                          std::string_view method,
                          std::string body,
                          std::string_view contentType,
                          std::chrono::milliseconds timeout) {
    HttpFetchResult result;
    std_utils::URL parsed;
    try {
        parsed = std_utils::URL(std::string(url));
    } catch (const std::exception& e) {
        result.error = e.what();
        return result;
    }
    if (parsed.scheme() != "http") {
        result.error = fmt::format("unsupported scheme '{}'", parsed.scheme());
        return result;
    }

    boost::asio::io_context ioContext;
    tcp::resolver resolver(ioContext);
    beast::tcp_stream stream(ioContext);
    beast::flat_buffer buffer;
    http::request<http::string_body> request(method == "POST" ? http::verb::post : http::verb::get,
                                             parsed.target().empty() ? "/" : parsed.target(), 11);
    http::response<http::string_body> response;
    const std::string host(parsed.hostName());
    const std::string port(parsed.portOrDefault());
    request.set(http::field::host, parsed.port().empty() ? parsed.host() : parsed.host() + ":" + parsed.port());
    request.set(http::field::connection, "close");
    if (!contentType.empty()) request.set(http::field::content_type, std::string(contentType));
    request.body() = std::move(body);
    request.prepare_payload();

    boost::system::error_code failure;
    const auto fail = [&](boost::system::error_code ec, const char* what) {
        if (!failure) failure = ec;
        result.error = fmt::format("{}: {}", what, ec.message());
    };
    // The whole exchange shares one deadline.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    resolver.async_resolve(host, port, [&](boost::system::error_code ec, tcp::resolver::results_type endpoints) {
        if (ec) return fail(ec, "resolve");
        stream.expires_at(deadline);
        stream.async_connect(endpoints, [&](boost::system::error_code ec, const tcp::endpoint&) {
            if (ec) return fail(ec, "connect");
            http::async_write(stream, request, [&](boost::system::error_code ec, std::size_t) {
                if (ec) return fail(ec, "write");
                http::async_read(stream, buffer, response, [&](boost::system::error_code ec, std::size_t) {
                    if (ec) return fail(ec, "read");
                });
            });
        });
    });
    // The resolver has no deadline of its own.
    ioContext.run_until(deadline);
    if (!ioContext.stopped()) {
        resolver.cancel();
        stream.close();
        ioContext.run();
        if (!failure) {
            result.error = "timed out";
            return result;
        }
    }
    if (failure) return result;
    if (response.result() != http::status::ok) {
        result.error = fmt::format("HTTP status {}", response.result_int());
        return result;
    }
    result.body = std::move(response.body());
    return result;
}

}  // namespace vadiz::network
