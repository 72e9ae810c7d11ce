#include "vadiz/network/ssl_context.h"

#include <openssl/ssl.h>
#include <spdlog/spdlog.h>

#include <chrono>

namespace vadiz {

namespace {

boost::asio::ssl::context makeTls12Context() {
    boost::asio::ssl::context context(boost::asio::ssl::context::tls_client);
    // Exactly TLS 1.2: the servers we talk to are pinned to it.
    SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.native_handle(), TLS1_2_VERSION);
    return context;
}

}  // namespace

SSLContext::SSLContext() : SSLContext(SSLCertVerifyConfig{}) {}

SSLContext::SSLContext(const SSLCertVerifyConfig& verifyConfig, std::shared_ptr<const ITrustEvaluator> trust)
    : m_context(makeTls12Context()), m_verifyConfig(verifyConfig), m_trust(std::move(trust)) {
    if (!m_verifyConfig.enabled) return;
    if (!m_trust) m_trust = systemTrustEvaluator();
    // The anchors are the only trust source: OpenSSL's default paths stay out.
    std_utils::addCertificatesToStore(m_context.native_handle(), m_trust->anchorCertificates());
}

SSLVerifyCallback makeSSLVerifyCallback(bool verifyRevocation, std::shared_ptr<const ITrustEvaluator> trust) {
    return [verifyRevocation, trust = std::move(trust)](bool preverified,
                                                        boost::asio::ssl::verify_context& context) -> bool {
        X509_STORE_CTX* native = context.native_handle();
        if (!preverified) {
            spdlog::warn("Got OpenSSL certificate verification error {}", X509_STORE_CTX_get_error(native));
            return false;
        }
        if (!verifyRevocation) return true;

        const auto start = std::chrono::steady_clock::now();
        const bool notRevoked = trust ? trust->checkRevocation(native) : std_utils::checkRevocation(native);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (elapsed.count() > 1000) {
            spdlog::warn("SSL certificate revocation verification took {}ms", elapsed.count());
        }
        if (!notRevoked) {
            spdlog::warn("Got revoked SSL certificate");
            return false;
        }
        return true;
    };
}

SSLStream makeSSLStream(SSLContext& context, boost::asio::any_io_executor executor, const char* host) {
    SSLStream stream(std::move(executor), context.context());
    if (!context.verifyConfig().enabled) return stream;
    stream.set_verify_mode(boost::asio::ssl::verify_peer);
    stream.set_verify_callback(makeSSLVerifyCallback(context.verifyConfig().verifyRevocation, context.trustEvaluator()));
    if (host != nullptr) SSL_set1_host(stream.native_handle(), host);
    return stream;
}

}  // namespace vadiz
