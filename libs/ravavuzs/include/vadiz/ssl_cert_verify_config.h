#pragma once

#include <string>

#include "vadiz/config/config_fields.h"

namespace vadiz {

// How one TLS client (signaling WebSocket, call API REST client, analytics)
// checks its server: verify the certificate against the system's trusted
// roots, and in addition check each certificate of the chain for revocation.
// Part of the TLS verification document (vadiz/config/ssl_verify_config.h);
// clients get it by value at creation. A plain value; both off by default.
struct SSLCertVerifyConfig {
    bool enabled = false;
    bool verifyRevocation = false;

    SSLCertVerifyConfig() = default;
    SSLCertVerifyConfig(bool enabledValue, bool verifyRevocationValue)
        : enabled(enabledValue), verifyRevocation(verifyRevocationValue) {}

    friend bool operator==(const SSLCertVerifyConfig&, const SSLCertVerifyConfig&) = default;
};

// What a client uses when it is given no certificate settings: both off.
SSLCertVerifyConfig defaultSSLCertVerifyConfig();

// JSON: {"enabled": bool, "verifyRevocation": bool}, both always written and
// both required on read (a missing key or a non-boolean raises
// vadiz::StructCerealizationError).
VADIZ_CONFIG_RECORD_JSON(SSLCertVerifyConfig);
VADIZ_CONFIG_RECORD_CEREAL(SSLCertVerifyConfig);

// Compact JSON, e.g. {"enabled":false,"verifyRevocation":false}, for log lines.
std::string toJsonText(const SSLCertVerifyConfig& config);

}  // namespace vadiz
