#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A server's TLS identity in PEM: its certificate followed by the
// intermediates (none here), and its private key.
struct TlsIdentity {
    std::string certificateChainPem;
    std::string privateKeyPem;
};

// What a server certificate says.
struct ServerCertificateOptions {
    std::vector<std::string> dnsNames{"localhost"};
    std::vector<std::string> ipAddresses{"127.0.0.1"};
    // Validity relative to now.
    std::chrono::seconds notBefore{-std::chrono::hours(1)};
    std::chrono::seconds notAfter{std::chrono::hours(24)};
    // CRL distribution point and OCSP responder URLs written into the
    // certificate (empty: none).
    std::string crlUrl;
    std::string ocspUrl;
};

// A throw-away certificate authority for tests, made with OpenSSL at run time
// (P-256 keys) so that no key is ever checked in. Issues server certificates
// and CRLs. Not thread-safe; build it on the test's thread, then share the
// PEM texts.
class TestPki {
public:
    explicit TestPki(std::string commonName = "Tovimo Test CA");
    ~TestPki();
    TestPki(const TestPki&) = delete;
    TestPki& operator=(const TestPki&) = delete;

    // The CA certificate, to trust in the client under test.
    const std::string& caCertificatePem() const;

    TlsIdentity issueServer(const ServerCertificateOptions& options = {});

    // A CRL signed by this CA listing the given serial numbers as revoked
    // (DER, as served over HTTP).
    std::string makeCrlDer(const std::vector<std::uint64_t>& revokedSerials) const;

    // This CA's OCSP answer (DER) to an OCSP request (DER): "revoked" for the
    // listed serial numbers, "good" for every other one. Throws on a request
    // that does not read.
    std::string ocspResponseDer(std::string_view requestDer, const std::vector<std::uint64_t>& revokedSerials) const;

    // Serial number of the last certificate issued.
    std::uint64_t lastSerial() const;

    // A certificate that signs itself, trusted by nobody.
    static TlsIdentity selfSigned(const ServerCertificateOptions& options = {});

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace test_support
