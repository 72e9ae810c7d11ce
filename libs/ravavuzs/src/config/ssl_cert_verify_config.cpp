#include "vadiz/ssl_cert_verify_config.h"

#include <fmt/format.h>

namespace vadiz {

std::string toJsonText(const SSLCertVerifyConfig& config) {
    return fmt::format("{{\"enabled\":{},\"verifyRevocation\":{}}}", config.enabled, config.verifyRevocation);
}

}  // namespace vadiz
