#include "config_record_json.h"

#include "vadiz/ssl_cert_verify_config.h"

#include "vadiz/meta/compact_json.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(SSLCertVerifyConfig) {
    f("enabled", r.enabled);
    f("verifyRevocation", r.verifyRevocation);
}

}  // namespace

SSLCertVerifyConfig defaultSSLCertVerifyConfig() {
    return SSLCertVerifyConfig{};
}

VADIZ_CONFIG_RECORD_JSON_IMPL(SSLCertVerifyConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SSLCertVerifyConfig)

std::string toJsonText(const SSLCertVerifyConfig& config) {
    return meta::toCompactJson(config);
}

}  // namespace vadiz
