#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz {

// Connection settings of one HTTPS client: who we are (user agent), where the
// server is, the optional proxy and the TLS checks. A copyable value, built by
// the owner of a client on the caller's thread and copied into each exchange.
struct HTTPClientBaseConfig {
    std::string clientName;
    std::string clientVersion;
    std::string host;
    std::optional<std::uint16_t> port;
    std::optional<std::string> proxyHost;
    std::optional<std::uint16_t> proxyPort;
    SSLCertVerifyConfig sslCertVerifyConfig;
    std::string userAgent;

    // The platform texts only shape the user agent and are not kept.
    HTTPClientBaseConfig(std::string clientNameValue,
                         std::string clientVersionValue,
                         std::string hostValue,
                         std::string_view platformName,
                         std::string_view osVersion,
                         std::string_view cpuArchitecture,
                         std::optional<std::uint16_t> portValue,
                         std::optional<std::string> proxyHostValue,
                         std::optional<std::uint16_t> proxyPortValue,
                         SSLCertVerifyConfig sslCertVerifyConfigValue);

    friend bool operator==(const HTTPClientBaseConfig&, const HTTPClientBaseConfig&) = default;
};

}  // namespace vadiz
