#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

namespace std_utils {

struct X509Deleter {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
// One owned OpenSSL certificate.
using X509Ptr = std::unique_ptr<X509, X509Deleter>;

// The system's trust anchors: on Linux every certificate of the CA bundle of
// the ca-certificates package (/etc/ssl/certs). A bundle that cannot be read
// is logged ("SSL: {}: {} (code: {})") and gives an empty list; a certificate
// that cannot be converted is skipped with a warning.
std::vector<X509Ptr> copySystemAnchorCertificates();

// Every certificate of a PEM text (tests hand in their own CA this way);
// unreadable entries are skipped with a warning.
std::vector<X509Ptr> certificatesFromPem(std::string_view pem);

// Adds each certificate to the context's store; a failure is logged at warn
// "SSL: Can not add a certificate to SSL_CTX store" and the next one is tried.
void addCertificatesToStore(SSL_CTX* context, const std::vector<X509Ptr>& certificates);

struct RevocationCheckOptions {
    // Limit of one fetch of an OCSP answer or a CRL; the whole check takes at
    // most this per source the certificate names.
    std::chrono::milliseconds fetchTimeout{std::chrono::seconds(10)};
};

// Whether the certificate that `context` verifies (X509_STORE_CTX_get0_cert)
// is known not to be revoked: asks its OCSP responders (http) and, when none
// answers, its CRL distribution points (http), and checks the answer against
// the issuer and the store of `context`. True only on a positive answer: a
// revoked certificate, an unreachable source, a certificate that names no
// source or an answer that does not verify all give false, with a log line.
// Synchronous, on the calling thread.
bool checkRevocation(X509_STORE_CTX* context, const RevocationCheckOptions& options = {});

}  // namespace std_utils
