#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/verify_context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <functional>
#include <memory>

#include "vadiz/network/trust_evaluator.h"
#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz {

// The TLS set-up of the call core's outgoing connections: a TLS 1.2 only
// OpenSSL context whose store holds the trust anchors (when verification is
// on) and nothing else. Built once by its owner (the WebSocket client, the
// HTTP client) before any stream, then only read, from any thread.
class SSLContext {
public:
    // Both settings off: no trust store, nothing verified.
    SSLContext();
    // `trust` empty means the operating system's (systemTrustEvaluator).
    explicit SSLContext(const SSLCertVerifyConfig& verifyConfig,
                        std::shared_ptr<const ITrustEvaluator> trust = nullptr);

    SSLContext(SSLContext&&) = default;
    SSLContext& operator=(SSLContext&&) = default;
    SSLContext(const SSLContext&) = delete;
    SSLContext& operator=(const SSLContext&) = delete;

    boost::asio::ssl::context& context() { return m_context; }
    const SSLCertVerifyConfig& verifyConfig() const { return m_verifyConfig; }
    const std::shared_ptr<const ITrustEvaluator>& trustEvaluator() const { return m_trust; }

private:
    boost::asio::ssl::context m_context;
    SSLCertVerifyConfig m_verifyConfig;
    std::shared_ptr<const ITrustEvaluator> m_trust;
};

using SSLStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

// The verification callback: OpenSSL's verdict for the current certificate
// and the verification context in, whether to accept out.
using SSLVerifyCallback = std::function<bool(bool, boost::asio::ssl::verify_context&)>;

// A TLS stream on `context` whose TCP stream runs on `executor`. With
// verification on it verifies the peer with the callback below and, when
// `host` is not null, expects that host name in the certificate. Throws
// boost::system::system_error when the verification cannot be installed.
SSLStream makeSSLStream(SSLContext& context, boost::asio::any_io_executor executor, const char* host);

// Rejects what OpenSSL rejects (warn "Got OpenSSL certificate verification
// error {}"); with `verifyRevocation` it also asks `trust` whether the server's
// certificate is revoked, at each call.
SSLVerifyCallback makeSSLVerifyCallback(bool verifyRevocation, std::shared_ptr<const ITrustEvaluator> trust);

}  // namespace vadiz
