#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "recording_client.h"
#include "test_support/log_capture.h"
#include "test_support/signaling_test_server.h"
#include "test_support/test_pki.h"
#include "vadiz/network/ssl_context.h"
#include "vadiz/network/trust_evaluator.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using test_support::LogCapture;
using test_support::ServerCertificateOptions;
using test_support::SignalingTestServer;
using test_support::TestPki;
using test_support::TlsIdentity;
using testing::RecordingClient;
using Stage = WebSocketClientBase::Stage;

WebSocketClientBase::Config configTrusting(const TestPki& pki, SSLCertVerifyConfig verify = {true, false}) {
    WebSocketClientBase::Config config;
    config.connectTimeout = 5s;
    config.sslHandshakeTimeout = 5s;
    config.webSocketHandshakeTimeout = 5s;
    config.readTimeout = WebSocketClientBase::kNoReadTimeout;
    config.sslCertVerifyConfig = verify;
    config.trustEvaluator = OpenSSLTrustEvaluator::fromPem(pki.caCertificatePem());
    return config;
}

ServerCertificateOptions naming(std::vector<std::string> dnsNames, std::vector<std::string> ipAddresses) {
    ServerCertificateOptions options;
    options.dnsNames = std::move(dnsNames);
    options.ipAddresses = std::move(ipAddresses);
    return options;
}

struct BadCertificate {
    const char* name;
    std::function<TlsIdentity(TestPki&)> make;
    int openSslError;
};

void PrintTo(const BadCertificate& c, std::ostream* os) {
    *os << c.name;
}

class BadCertificateTest : public ::testing::TestWithParam<BadCertificate> {
protected:
    TestPki m_pki;
    LogCapture m_log;
};

TEST_P(BadCertificateTest, IsRefusedAtTheTlsHandshake) {
    const BadCertificate& c = GetParam();
    SignalingTestServer server({c.make(m_pki), "localhost"});
    RecordingClient client(configTrusting(m_pki), std::nullopt, 0);
    client.runAsync(std_utils::URL(server.url()));
    ASSERT_TRUE(client.waitForDowns(1));
    client.join();

    ASSERT_EQ(client.errors().size(), 1u);
    EXPECT_EQ(client.errors()[0].stage, Stage::SslHandshake);
    EXPECT_EQ(client.ups(), 0);
    EXPECT_EQ(client.downs(), 1);
    EXPECT_TRUE(m_log.contains(spdlog::level::warn,
                               "Got OpenSSL certificate verification error " + std::to_string(c.openSslError)));
    bool reported = false;
    for (const auto& line : m_log.lines()) {
        reported |= line.level == spdlog::level::err && line.text.rfind("On SSL handshake: ", 0) == 0;
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(server.upgradeRequests().empty());
    EXPECT_TRUE(server.waitForTlsFailures(1));
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, BadCertificateTest,
    ::testing::Values(
        BadCertificate{"WrongHostName",
                       [](TestPki& pki) {
                           return pki.issueServer(naming({"other.example"}, {}));
                       },
                       X509_V_ERR_HOSTNAME_MISMATCH},
        BadCertificate{"UntrustedIssuer",
                       [](TestPki&) {
                           TestPki stranger("Stranger CA");
                           return stranger.issueServer();
                       },
                       X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY},
        BadCertificate{"Expired",
                       [](TestPki& pki) {
                           ServerCertificateOptions options;
                           options.notBefore = -std::chrono::hours(48);
                           options.notAfter = -std::chrono::hours(24);
                           return pki.issueServer(options);
                       },
                       X509_V_ERR_CERT_HAS_EXPIRED},
        BadCertificate{"SelfSigned", [](TestPki&) { return TestPki::selfSigned(); },
                       X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TlsVerificationTest, CertificateOfTheTrustedIssuerForTheHostIsAccepted) {
    TestPki pki;
    LogCapture log;
    SignalingTestServer server({pki.issueServer(), "localhost"});
    RecordingClient client(configTrusting(pki), std::nullopt, 0);
    client.runAsync(std_utils::URL(server.url()));
    ASSERT_TRUE(client.waitForUps(1));
    EXPECT_FALSE(log.contains("Got revoked SSL certificate"));
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST(TlsVerificationTest, AnIpAddressHostIsCheckedAgainstTheCertificatesAddresses) {
    TestPki pki;
    SignalingTestServer good({pki.issueServer(naming({}, {"127.0.0.1"})), "127.0.0.1"});
    RecordingClient accepted(configTrusting(pki), std::nullopt, 0);
    accepted.runAsync(std_utils::URL(good.url()));
    ASSERT_TRUE(accepted.waitForUps(1));
    // An address is not a name: no server name indication.
    EXPECT_EQ(good.upgradeRequests().at(0).serverName, "");
    accepted.stopAsync();
    ASSERT_TRUE(accepted.waitForDowns(1));

    SignalingTestServer bad({pki.issueServer(naming({"localhost"}, {"127.0.0.2"})), "127.0.0.1"});
    RecordingClient refused(configTrusting(pki), std::nullopt, 0);
    refused.runAsync(std_utils::URL(bad.url()));
    ASSERT_TRUE(refused.waitForDowns(1));
    EXPECT_EQ(refused.ups(), 0);
}

TEST(TlsVerificationTest, VerificationOffAcceptsAnyCertificateAndHost) {
    TestPki pki;
    TestPki stranger("Stranger CA");
    SignalingTestServer server({stranger.issueServer(naming({"other.example"}, {})), "localhost"});
    RecordingClient client(configTrusting(pki, {false, true}), std::nullopt, 0);
    client.runAsync(std_utils::URL(server.url()));
    ASSERT_TRUE(client.waitForUps(1));
    client.stopAsync();
    ASSERT_TRUE(client.waitForDowns(1));
}

TEST(TlsVerificationTest, ContextIsPinnedToTls12AndHasNoDefaultTrust) {
    SSLContext off;
    EXPECT_FALSE(off.verifyConfig().enabled);
    EXPECT_EQ(SSL_CTX_get_min_proto_version(off.context().native_handle()), TLS1_2_VERSION);
    EXPECT_EQ(SSL_CTX_get_max_proto_version(off.context().native_handle()), TLS1_2_VERSION);

    TestPki pki;
    SSLContext on(SSLCertVerifyConfig{true, false}, OpenSSLTrustEvaluator::fromPem(pki.caCertificatePem()));
    // Exactly the one anchor handed in.
    X509_STORE* store = SSL_CTX_get_cert_store(on.context().native_handle());
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    EXPECT_EQ(sk_X509_OBJECT_num(objects), 1);
}

TEST(TlsVerificationTest, SystemAnchorsComeFromTheCaBundle) {
    const auto anchors = std_utils::copySystemAnchorCertificates();
    // The ca-certificates package ships well over a hundred roots.
    EXPECT_GT(anchors.size(), 50u);
    EXPECT_FALSE(systemTrustEvaluator()->anchorCertificates().empty());
}

TEST(TlsVerificationTest, PemWithGarbageKeepsTheCertificatesThatRead) {
    TestPki pki;
    const auto certificates = std_utils::certificatesFromPem(pki.caCertificatePem() + "garbage\n");
    EXPECT_EQ(certificates.size(), 1u);
    EXPECT_TRUE(std_utils::certificatesFromPem("").empty());
    EXPECT_TRUE(std_utils::certificatesFromPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n")
                    .empty());
}

}  // namespace
}  // namespace vadiz
