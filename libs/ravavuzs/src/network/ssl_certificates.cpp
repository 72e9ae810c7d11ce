#include "std_utils/ssl_certificates.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <spdlog/spdlog.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "http_fetch.h"

namespace std_utils {

namespace {

// The bundle that the ca-certificates package keeps current.
constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

template <typename T, void (*Free)(T*)>
struct OpenSSLDeleter {
    void operator()(T* object) const noexcept { Free(object); }
};
using BioPtr = std::unique_ptr<BIO, OpenSSLDeleter<BIO, BIO_free_all>>;
using CrlPtr = std::unique_ptr<X509_CRL, OpenSSLDeleter<X509_CRL, X509_CRL_free>>;
using OcspCertIdPtr = std::unique_ptr<OCSP_CERTID, OpenSSLDeleter<OCSP_CERTID, OCSP_CERTID_free>>;
using OcspRequestPtr = std::unique_ptr<OCSP_REQUEST, OpenSSLDeleter<OCSP_REQUEST, OCSP_REQUEST_free>>;
using OcspResponsePtr = std::unique_ptr<OCSP_RESPONSE, OpenSSLDeleter<OCSP_RESPONSE, OCSP_RESPONSE_free>>;
using OcspBasicPtr = std::unique_ptr<OCSP_BASICRESP, OpenSSLDeleter<OCSP_BASICRESP, OCSP_BASICRESP_free>>;
using DistPointsPtr = std::unique_ptr<CRL_DIST_POINTS, OpenSSLDeleter<CRL_DIST_POINTS, CRL_DIST_POINTS_free>>;

std::string lastOpenSSLError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof(text));
    return text;
}

// What one revocation source said.
enum class Verdict { Good, Revoked, Unknown };

// The issuer of `certificate` in the chain OpenSSL built, else from the store.
X509Ptr findIssuer(X509_STORE_CTX* context, X509* certificate) {
    if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context)) {
        for (int i = 0; i < sk_X509_num(chain); ++i) {
            X509* candidate = sk_X509_value(chain, i);
            if (X509_check_issued(candidate, certificate) == X509_V_OK) {
                X509_up_ref(candidate);
                return X509Ptr(candidate);
            }
        }
    }
    X509* issuer = nullptr;
    if (X509_STORE_CTX_get1_issuer(&issuer, context, certificate) == 1) return X509Ptr(issuer);
    return nullptr;
}

std::vector<std::string> ocspUrls(X509* certificate) {
    std::vector<std::string> urls;
    STACK_OF(OPENSSL_STRING)* list = X509_get1_ocsp(certificate);
    for (int i = 0; i < sk_OPENSSL_STRING_num(list); ++i) urls.emplace_back(sk_OPENSSL_STRING_value(list, i));
    X509_email_free(list);
    return urls;
}

std::vector<std::string> crlUrls(X509* certificate) {
    std::vector<std::string> urls;
    const DistPointsPtr points(static_cast<CRL_DIST_POINTS*>(
        X509_get_ext_d2i(certificate, NID_crl_distribution_points, nullptr, nullptr)));
    if (!points) return urls;
    for (int i = 0; i < sk_DIST_POINT_num(points.get()); ++i) {
        const DIST_POINT* point = sk_DIST_POINT_value(points.get(), i);
        if (point->distpoint == nullptr || point->distpoint->type != 0) continue;
        const GENERAL_NAMES* names = point->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j) {
            const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, j);
            if (name->type != GEN_URI) continue;
            const ASN1_IA5STRING* uri = name->d.uniformResourceIdentifier;
            urls.emplace_back(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)), ASN1_STRING_length(uri));
        }
    }
    return urls;
}

Verdict askOcsp(const std::string& url, X509_STORE_CTX* context, X509* certificate, X509* issuer,
                const RevocationCheckOptions& options) {
    const OcspCertIdPtr id(OCSP_cert_to_id(nullptr, certificate, issuer));
    OcspRequestPtr request(OCSP_REQUEST_new());
    if (!id || !request) return Verdict::Unknown;
    OCSP_CERTID* requestId = OCSP_CERTID_dup(id.get());
    if (requestId == nullptr || OCSP_request_add0_id(request.get(), requestId) == nullptr) {
        OCSP_CERTID_free(requestId);
        return Verdict::Unknown;
    }
    unsigned char* der = nullptr;
    const int derLength = i2d_OCSP_REQUEST(request.get(), &der);
    if (derLength <= 0) return Verdict::Unknown;
    std::string body(reinterpret_cast<const char*>(der), static_cast<std::size_t>(derLength));
    OPENSSL_free(der);

    auto fetched = vadiz::network::httpFetch(url, "POST", std::move(body), "application/ocsp-request",
                                             options.fetchTimeout);
    if (!fetched.body) {
        spdlog::warn("SSL: OCSP responder {} did not answer: {}", url, fetched.error);
        return Verdict::Unknown;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(fetched.body->data());
    const OcspResponsePtr response(d2i_OCSP_RESPONSE(nullptr, &data, static_cast<long>(fetched.body->size())));
    if (!response || OCSP_response_status(response.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
        spdlog::warn("SSL: OCSP responder {} gave no usable answer", url);
        return Verdict::Unknown;
    }
    const OcspBasicPtr basic(OCSP_response_get1_basic(response.get()));
    if (!basic) return Verdict::Unknown;
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(context);
    if (OCSP_basic_verify(basic.get(), chain, X509_STORE_CTX_get0_store(context), 0) <= 0) {
        spdlog::warn("SSL: OCSP answer of {} does not verify: {}", url, lastOpenSSLError());
        return Verdict::Unknown;
    }
    int status = 0;
    int reason = 0;
    ASN1_GENERALIZEDTIME* revokedAt = nullptr;
    ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
    ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
    if (OCSP_resp_find_status(basic.get(), id.get(), &status, &reason, &revokedAt, &thisUpdate, &nextUpdate) != 1) {
        return Verdict::Unknown;
    }
    // Five minutes of clock skew, as OpenSSL's own tools allow.
    if (OCSP_check_validity(thisUpdate, nextUpdate, 300, -1) != 1) {
        spdlog::warn("SSL: OCSP answer of {} is out of date", url);
        return Verdict::Unknown;
    }
    if (status == V_OCSP_CERTSTATUS_GOOD) return Verdict::Good;
    if (status == V_OCSP_CERTSTATUS_REVOKED) return Verdict::Revoked;
    return Verdict::Unknown;
}

CrlPtr parseCrl(const std::string& data) {
    const auto* der = reinterpret_cast<const unsigned char*>(data.data());
    if (X509_CRL* crl = d2i_X509_CRL(nullptr, &der, static_cast<long>(data.size()))) return CrlPtr(crl);
    ERR_clear_error();
    const BioPtr bio(BIO_new_mem_buf(data.data(), static_cast<int>(data.size())));
    return CrlPtr(bio ? PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

Verdict askCrl(const std::string& url, X509* certificate, X509* issuer, const RevocationCheckOptions& options) {
    auto fetched = vadiz::network::httpFetch(url, "GET", {}, {}, options.fetchTimeout);
    if (!fetched.body) {
        spdlog::warn("SSL: CRL {} could not be fetched: {}", url, fetched.error);
        return Verdict::Unknown;
    }
    const CrlPtr crl = parseCrl(*fetched.body);
    if (!crl) {
        spdlog::warn("SSL: CRL {} does not read", url);
        return Verdict::Unknown;
    }
    EVP_PKEY* issuerKey = X509_get0_pubkey(issuer);
    if (X509_NAME_cmp(X509_CRL_get_issuer(crl.get()), X509_get_issuer_name(certificate)) != 0 ||
        issuerKey == nullptr || X509_CRL_verify(crl.get(), issuerKey) != 1) {
        ERR_clear_error();
        spdlog::warn("SSL: CRL {} is not signed by the certificate's issuer", url);
        return Verdict::Unknown;
    }
    const ASN1_TIME* nextUpdate = X509_CRL_get0_nextUpdate(crl.get());
    if (nextUpdate != nullptr && X509_cmp_current_time(nextUpdate) <= 0) {
        spdlog::warn("SSL: CRL {} is out of date", url);
        return Verdict::Unknown;
    }
    X509_REVOKED* entry = nullptr;
    return X509_CRL_get0_by_cert(crl.get(), &entry, certificate) == 1 ? Verdict::Revoked : Verdict::Good;
}

}  // namespace

std::vector<X509Ptr> certificatesFromPem(std::string_view pem) {
    std::vector<X509Ptr> certificates;
    const BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return certificates;
    while (X509* certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        certificates.emplace_back(certificate);
    }
    // The loop ends on "no start line" at the end of the text; anything else
    // was an entry that did not read.
    const unsigned long error = ERR_peek_last_error();
    if (error != 0 && ERR_GET_REASON(error) != PEM_R_NO_START_LINE) {
        spdlog::warn("SSL: Can not convert PEM X509 certificate to the OpenSSL internal format");
    }
    ERR_clear_error();
    return certificates;
}

std::vector<X509Ptr> copySystemAnchorCertificates() {
    std::ifstream file(kSystemBundle, std::ios::binary);
    if (!file) {
        spdlog::error("SSL: {}: {} (code: {})", "Can not copy anchor certificates from the system bundle",
                      kSystemBundle, errno);
        return {};
    }
    const std::string pem((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return certificatesFromPem(pem);
}

void addCertificatesToStore(SSL_CTX* context, const std::vector<X509Ptr>& certificates) {
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const auto& certificate : certificates) {
        if (store == nullptr || X509_STORE_add_cert(store, certificate.get()) != 1) {
            ERR_clear_error();
            spdlog::warn("SSL: Can not add a certificate to SSL_CTX store");
        }
    }
}

bool checkRevocation(X509_STORE_CTX* context, const RevocationCheckOptions& options) {
    X509* certificate = context != nullptr ? X509_STORE_CTX_get0_cert(context) : nullptr;
    if (certificate == nullptr) {
        spdlog::error("SSL: Can not get X509 certificate from X509_STORE_CTX");
        return false;
    }
    const X509Ptr issuer = findIssuer(context, certificate);
    if (!issuer) {
        spdlog::error("SSL: Can not find the issuer of the certificate");
        return false;
    }
    // OCSP first (fresh, small), CRLs when no responder gives an answer; a
    // definite answer of either ends the check.
    for (const auto& url : ocspUrls(certificate)) {
        const Verdict verdict = askOcsp(url, context, certificate, issuer.get(), options);
        if (verdict != Verdict::Unknown) return verdict == Verdict::Good;
    }
    for (const auto& url : crlUrls(certificate)) {
        const Verdict verdict = askCrl(url, certificate, issuer.get(), options);
        if (verdict != Verdict::Unknown) return verdict == Verdict::Good;
    }
    spdlog::warn("SSL: Got unexpected sec trust evaluation error: {} (code: {})",
                 "no revocation source gave an answer", -1);
    return false;
}

}  // namespace std_utils
