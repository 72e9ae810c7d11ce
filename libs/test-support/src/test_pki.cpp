#include "test_support/test_pki.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace test_support {

namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* object) const noexcept { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using CrlPtr = std::unique_ptr<X509_CRL, Deleter<X509_CRL, X509_CRL_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EC key generation failed");
    return key;
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// `issuer` null: self-signed.
CertPtr makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey,
                        std::uint64_t serial, std::chrono::seconds notBefore, std::chrono::seconds notAfter,
                        bool ca, const ServerCertificateOptions* server) {
    CertPtr certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), static_cast<long>(notBefore.count()));
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), static_cast<long>(notAfter.count()));
    X509_set_pubkey(certificate.get(), key);
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tovimo tests"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                               -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : certificate.get();
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(signer));

    addExtension(certificate.get(), signer, NID_subject_key_identifier, "hash");
    addExtension(certificate.get(), signer, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign,digitalSignature");
    } else {
        addExtension(certificate.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(certificate.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(certificate.get(), signer, NID_ext_key_usage, "serverAuth");
    }
    if (server != nullptr) {
        std::string names;
        for (const auto& dns : server->dnsNames) names += (names.empty() ? "DNS:" : ",DNS:") + dns;
        for (const auto& ip : server->ipAddresses) names += (names.empty() ? "IP:" : ",IP:") + ip;
        if (!names.empty()) addExtension(certificate.get(), signer, NID_subject_alt_name, names);
        if (!server->crlUrl.empty()) {
            addExtension(certificate.get(), signer, NID_crl_distribution_points, "URI:" + server->crlUrl);
        }
        if (!server->ocspUrl.empty()) {
            addExtension(certificate.get(), signer, NID_info_access, "OCSP;URI:" + server->ocspUrl);
        }
    }
    check(X509_sign(certificate.get(), issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

std::string toPem(X509* certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(bio.get(), certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string toPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string commonNameOf(const ServerCertificateOptions& options) {
    if (!options.dnsNames.empty()) return options.dnsNames.front();
    if (!options.ipAddresses.empty()) return options.ipAddresses.front();
    return "server";
}

}  // namespace

struct TestPki::Impl {
    KeyPtr key;
    CertPtr certificate;
    std::string certificatePem;
    std::uint64_t nextSerial = 2;
    std::uint64_t lastSerial = 1;
};

TestPki::TestPki(std::string commonName) : m_impl(std::make_unique<Impl>()) {
    m_impl->key = makeKey();
    m_impl->certificate = makeCertificate(commonName, m_impl->key.get(), nullptr, nullptr, 1,
                                          -std::chrono::hours(24), std::chrono::hours(24 * 30), true, nullptr);
    m_impl->certificatePem = toPem(m_impl->certificate.get());
}

TestPki::~TestPki() = default;

const std::string& TestPki::caCertificatePem() const {
    return m_impl->certificatePem;
}

TlsIdentity TestPki::issueServer(const ServerCertificateOptions& options) {
    KeyPtr key = makeKey();
    const std::uint64_t serial = m_impl->nextSerial++;
    m_impl->lastSerial = serial;
    CertPtr certificate = makeCertificate(commonNameOf(options), key.get(), m_impl->certificate.get(),
                                          m_impl->key.get(), serial, options.notBefore, options.notAfter, false,
                                          &options);
    return TlsIdentity{toPem(certificate.get()), toPem(key.get())};
}

std::uint64_t TestPki::lastSerial() const {
    return m_impl->lastSerial;
}

std::string TestPki::makeCrlDer(const std::vector<std::uint64_t>& revokedSerials) const {
    CrlPtr crl(X509_CRL_new());
    check(crl != nullptr, "X509_CRL_new");
    X509_CRL_set_version(crl.get(), 1);
    X509_CRL_set_issuer_name(crl.get(), X509_get_subject_name(m_impl->certificate.get()));
    ASN1_TIME* lastUpdate = X509_gmtime_adj(nullptr, -3600);
    ASN1_TIME* nextUpdate = X509_gmtime_adj(nullptr, 24 * 3600);
    X509_CRL_set1_lastUpdate(crl.get(), lastUpdate);
    X509_CRL_set1_nextUpdate(crl.get(), nextUpdate);
    for (const std::uint64_t serial : revokedSerials) {
        X509_REVOKED* revoked = X509_REVOKED_new();
        ASN1_INTEGER* number = ASN1_INTEGER_new();
        ASN1_INTEGER_set_uint64(number, serial);
        X509_REVOKED_set_serialNumber(revoked, number);
        X509_REVOKED_set_revocationDate(revoked, lastUpdate);
        X509_CRL_add0_revoked(crl.get(), revoked);
        ASN1_INTEGER_free(number);
    }
    ASN1_TIME_free(lastUpdate);
    ASN1_TIME_free(nextUpdate);
    X509_CRL_sort(crl.get());
    check(X509_CRL_sign(crl.get(), m_impl->key.get(), EVP_sha256()) > 0, "X509_CRL_sign");
    unsigned char* der = nullptr;
    const int length = i2d_X509_CRL(crl.get(), &der);
    check(length > 0, "i2d_X509_CRL");
    std::string result(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return result;
}

std::string TestPki::ocspResponseDer(std::string_view requestDer,
                                     const std::vector<std::uint64_t>& revokedSerials) const {
    const auto* data = reinterpret_cast<const unsigned char*>(requestDer.data());
    std::unique_ptr<OCSP_REQUEST, Deleter<OCSP_REQUEST, OCSP_REQUEST_free>> request(
        d2i_OCSP_REQUEST(nullptr, &data, static_cast<long>(requestDer.size())));
    check(request != nullptr, "OCSP request does not read");
    std::unique_ptr<OCSP_BASICRESP, Deleter<OCSP_BASICRESP, OCSP_BASICRESP_free>> basic(OCSP_BASICRESP_new());
    ASN1_TIME* now = X509_gmtime_adj(nullptr, 0);
    ASN1_TIME* next = X509_gmtime_adj(nullptr, 3600);
    for (int i = 0; i < OCSP_request_onereq_count(request.get()); ++i) {
        OCSP_CERTID* id = OCSP_onereq_get0_id(OCSP_request_onereq_get0(request.get(), i));
        ASN1_INTEGER* serial = nullptr;
        OCSP_id_get0_info(nullptr, nullptr, nullptr, &serial, id);
        std::uint64_t number = 0;
        ASN1_INTEGER_get_uint64(&number, serial);
        bool revoked = false;
        for (const std::uint64_t listed : revokedSerials) revoked |= listed == number;
        OCSP_basic_add1_status(basic.get(), id, revoked ? V_OCSP_CERTSTATUS_REVOKED : V_OCSP_CERTSTATUS_GOOD,
                               revoked ? OCSP_REVOKED_STATUS_KEYCOMPROMISE : -1, revoked ? now : nullptr, now, next);
    }
    ASN1_TIME_free(now);
    ASN1_TIME_free(next);
    check(OCSP_basic_sign(basic.get(), m_impl->certificate.get(), m_impl->key.get(), EVP_sha256(), nullptr, 0) == 1,
          "OCSP_basic_sign");
    std::unique_ptr<OCSP_RESPONSE, Deleter<OCSP_RESPONSE, OCSP_RESPONSE_free>> response(
        OCSP_response_create(OCSP_RESPONSE_STATUS_SUCCESSFUL, basic.get()));
    check(response != nullptr, "OCSP_response_create");
    unsigned char* der = nullptr;
    const int length = i2d_OCSP_RESPONSE(response.get(), &der);
    check(length > 0, "i2d_OCSP_RESPONSE");
    std::string result(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return result;
}

TlsIdentity TestPki::selfSigned(const ServerCertificateOptions& options) {
    KeyPtr key = makeKey();
    CertPtr certificate = makeCertificate(commonNameOf(options), key.get(), nullptr, nullptr, 1, options.notBefore,
                                          options.notAfter, false, &options);
    return TlsIdentity{toPem(certificate.get()), toPem(key.get())};
}

}  // namespace test_support
