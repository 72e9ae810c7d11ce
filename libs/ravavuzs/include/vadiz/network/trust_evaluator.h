#pragma once

#include <openssl/x509.h>

#include <memory>
#include <string_view>
#include <vector>

#include "std_utils/ssl_certificates.h"

namespace vadiz {

// Where a TLS context gets its trust anchors and the revocation status of a
// server's certificate: the operating system on a desktop, a test CA in tests.
// Shared by the contexts built from it; both calls may come from any network
// thread at once, so implementations keep no mutable state.
class ITrustEvaluator {
public:
    virtual ~ITrustEvaluator() = default;

    // Fresh copies of the trust anchors, for one context's store.
    virtual std::vector<std_utils::X509Ptr> anchorCertificates() const = 0;

    // True when the certificate that `context` verifies is known not to be
    // revoked. Runs inside a TLS handshake and may block it.
    virtual bool checkRevocation(X509_STORE_CTX* context) const = 0;
};

// OpenSSL over a fixed list of anchors, with the revocation check of
// std_utils::checkRevocation.
class OpenSSLTrustEvaluator final : public ITrustEvaluator {
public:
    explicit OpenSSLTrustEvaluator(std::vector<std_utils::X509Ptr> anchors,
                                   std_utils::RevocationCheckOptions revocationOptions = {});

    // Anchors taken from a PEM text (one or more certificates).
    static std::shared_ptr<OpenSSLTrustEvaluator> fromPem(std::string_view pem,
                                                          std_utils::RevocationCheckOptions revocationOptions = {});

    std::vector<std_utils::X509Ptr> anchorCertificates() const override;
    bool checkRevocation(X509_STORE_CTX* context) const override;

private:
    std::vector<std_utils::X509Ptr> m_anchors;
    std_utils::RevocationCheckOptions m_revocationOptions;
};

// The operating system's trust (copySystemAnchorCertificates), read once per
// process on first use.
std::shared_ptr<const ITrustEvaluator> systemTrustEvaluator();

}  // namespace vadiz
