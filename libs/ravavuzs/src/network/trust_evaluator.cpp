#include "vadiz/network/trust_evaluator.h"

namespace vadiz {

OpenSSLTrustEvaluator::OpenSSLTrustEvaluator(std::vector<std_utils::X509Ptr> anchors,
                                             std_utils::RevocationCheckOptions revocationOptions)
    : m_anchors(std::move(anchors)), m_revocationOptions(revocationOptions) {}

std::shared_ptr<OpenSSLTrustEvaluator> OpenSSLTrustEvaluator::fromPem(std::string_view pem,
                                                                      std_utils::RevocationCheckOptions revocationOptions) {
    return std::make_shared<OpenSSLTrustEvaluator>(std_utils::certificatesFromPem(pem), revocationOptions);
}

std::vector<std_utils::X509Ptr> OpenSSLTrustEvaluator::anchorCertificates() const {
    std::vector<std_utils::X509Ptr> copies;
    copies.reserve(m_anchors.size());
    for (const auto& anchor : m_anchors) {
        X509_up_ref(anchor.get());
        copies.emplace_back(anchor.get());
    }
    return copies;
}

bool OpenSSLTrustEvaluator::checkRevocation(X509_STORE_CTX* context) const {
    return std_utils::checkRevocation(context, m_revocationOptions);
}

std::shared_ptr<const ITrustEvaluator> systemTrustEvaluator() {
    // The bundle changes only with a package update; one read per process.
    static const std::shared_ptr<const ITrustEvaluator> system =
        std::make_shared<OpenSSLTrustEvaluator>(std_utils::copySystemAnchorCertificates());
    return system;
}

}  // namespace vadiz
