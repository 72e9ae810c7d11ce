#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "recording_client.h"
#include "test_support/http_test_server.h"
#include "test_support/log_capture.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/network/trust_evaluator.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using test_support::HttpTestServer;
using test_support::LogCapture;
using test_support::ServerCertificateOptions;
using test_support::SignalingTestServer;
using test_support::TestPki;
using testing::RecordingClient;
using Stage = WebSocketClientBase::Stage;

// The server certificate names a CRL or an OCSP responder on a loopback HTTP
// server that the test scripts; the client asks it when revocation checking
// is on.
class RevocationTest : public ::testing::Test {
protected:
    RevocationTest()
        : m_http([this](const HttpTestServer::Request& request) { return answer(request); }) {}

    WebSocketClientBase::Config config(bool verifyRevocation = true) const {
        WebSocketClientBase::Config config;
        config.connectTimeout = 5s;
        config.sslHandshakeTimeout = 10s;
        config.webSocketHandshakeTimeout = 5s;
        config.readTimeout = WebSocketClientBase::kNoReadTimeout;
        config.sslCertVerifyConfig = {true, verifyRevocation};
        config.trustEvaluator =
            OpenSSLTrustEvaluator::fromPem(m_pki.caCertificatePem(), std_utils::RevocationCheckOptions{2s});
        return config;
    }

    HttpTestServer::Response answer(const HttpTestServer::Request& request) {
        if (request.target == "/ca.crl") return {200, "application/pkix-crl", m_pki.makeCrlDer(m_revoked)};
        if (request.target == "/ocsp") {
            return {200, "application/ocsp-response", m_pki.ocspResponseDer(request.body, m_revoked)};
        }
        return {404, "text/plain", "unknown"};
    }

    // Connects to a server with `certificate`; true when the session came up.
    bool connect(const ServerCertificateOptions& certificate, bool verifyRevocation = true) {
        SignalingTestServer server({m_pki.issueServer(certificate), "localhost"});
        RecordingClient client(config(verifyRevocation), std::nullopt, 0);
        client.runAsync(std_utils::URL(server.url()));
        EXPECT_TRUE(client.waitForUpOrDown());
        const bool up = client.ups() > 0;
        if (up) client.stopAsync();
        EXPECT_TRUE(client.waitForDowns(1));
        client.join();
        m_errors = client.errors();
        return up;
    }

    ServerCertificateOptions withCrl() const {
        ServerCertificateOptions options;
        options.crlUrl = m_http.url("/ca.crl");
        return options;
    }

    ServerCertificateOptions withOcsp() const {
        ServerCertificateOptions options;
        options.ocspUrl = m_http.url("/ocsp");
        return options;
    }

    TestPki m_pki;
    std::vector<std::uint64_t> m_revoked;
    HttpTestServer m_http;
    LogCapture m_log;
    std::vector<RecordingClient::Error> m_errors;
};

TEST_F(RevocationTest, CertificateNotOnTheCrlIsAccepted) {
    m_revoked = {999};
    EXPECT_TRUE(connect(withCrl()));
    EXPECT_FALSE(m_log.contains("Got revoked SSL certificate"));
    // Asked once per certificate of the chain (the anchor, then the server's),
    // each time about the server's certificate.
    EXPECT_EQ(m_http.requests().size(), 2u);
}

TEST_F(RevocationTest, CertificateOnTheCrlIsRefusedAtTheTlsHandshake) {
    m_revoked = {m_pki.lastSerial() + 1};  // the next certificate issued
    EXPECT_FALSE(connect(withCrl()));
    EXPECT_TRUE(m_log.contains(spdlog::level::warn, "Got revoked SSL certificate"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].stage, Stage::SslHandshake);
    // The first call after OpenSSL's own checks already refuses.
    EXPECT_EQ(m_http.requests().size(), 1u);
}

TEST_F(RevocationTest, OcspGoodIsAcceptedAndRevokedIsRefused) {
    EXPECT_TRUE(connect(withOcsp()));
    ASSERT_FALSE(m_http.requests().empty());
    EXPECT_EQ(m_http.requests()[0].method, "POST");

    m_revoked = {m_pki.lastSerial() + 1};
    EXPECT_FALSE(connect(withOcsp()));
    EXPECT_TRUE(m_log.contains("Got revoked SSL certificate"));
}

TEST_F(RevocationTest, UnreachableSourceCountsAsNotVerified) {
    ServerCertificateOptions options;
    options.crlUrl = "http://127.0.0.1:1/ca.crl";
    EXPECT_FALSE(connect(options));
    EXPECT_TRUE(m_log.contains("Got revoked SSL certificate"));
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_EQ(m_errors[0].stage, Stage::SslHandshake);
}

TEST_F(RevocationTest, CertificateWithoutRevocationSourceCountsAsNotVerified) {
    EXPECT_FALSE(connect(ServerCertificateOptions{}));
    EXPECT_TRUE(m_log.contains("Got revoked SSL certificate"));
}

TEST_F(RevocationTest, AnswerSignedBySomeoneElseCountsAsNotVerified) {
    TestPki stranger("Stranger CA");
    m_http.setHandler([&](const HttpTestServer::Request&) {
        return HttpTestServer::Response{200, "application/pkix-crl", stranger.makeCrlDer({})};
    });
    EXPECT_FALSE(connect(withCrl()));
    EXPECT_TRUE(m_log.contains(spdlog::level::warn,
                               "SSL: CRL " + m_http.url("/ca.crl") + " is not signed by the certificate's issuer"));
}

TEST_F(RevocationTest, GarbageAnswerCountsAsNotVerified) {
    m_http.setHandler([](const HttpTestServer::Request&) {
        return HttpTestServer::Response{200, "application/pkix-crl", "definitely not a CRL"};
    });
    EXPECT_FALSE(connect(withCrl()));
    EXPECT_TRUE(m_log.contains(spdlog::level::warn, "SSL: CRL " + m_http.url("/ca.crl") + " does not read"));
}

TEST_F(RevocationTest, NothingIsAskedWhenRevocationCheckingIsOff) {
    m_revoked = {m_pki.lastSerial() + 1};
    EXPECT_TRUE(connect(withCrl(), false));
    EXPECT_TRUE(m_http.requests().empty());
}

}  // namespace
}  // namespace vadiz
