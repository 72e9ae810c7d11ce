#pragma once

#include <string>

namespace vadiz {

// The TLS certificate checks of one client: verify the chain and host name,
// and in addition check revocation. A plain value; both off by default.
struct SSLCertVerifyConfig {
    bool enabled = false;
    bool verifyRevocation = false;

    SSLCertVerifyConfig() = default;
    SSLCertVerifyConfig(bool enabledValue, bool verifyRevocationValue)
        : enabled(enabledValue), verifyRevocation(verifyRevocationValue) {}

    friend bool operator==(const SSLCertVerifyConfig&, const SSLCertVerifyConfig&) = default;
};

// Compact JSON, e.g. {"enabled":false,"verifyRevocation":false}, for log lines.
std::string toJsonText(const SSLCertVerifyConfig& config);

}  // namespace vadiz
