#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "vadiz/config/config_fields.h"
#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz {

// Which TLS clients the document's flags are meant for: the REST client of
// the call API, the signaling WebSocket client and the analytics client.
// A plain value; all off by default.
struct SSLApiVerifyConfig {
    bool vadizApi = false;
    bool signaling = false;
    bool statlark = false;

    friend bool operator==(const SSLApiVerifyConfig&, const SSLApiVerifyConfig&) = default;
};

// The TLS verification document the server hands out as the value of the
// feature toggle "call_lumo_ssl_config". Read once at start-up on the main
// thread and copied into the clients' configurations. Every value is false
// unless the document says otherwise; all five keys are required.
struct SSLVerifyConfig {
    SSLCertVerifyConfig certVerifyConfig;
    SSLApiVerifyConfig apiVerifyConfig;

    friend bool operator==(const SSLVerifyConfig&, const SSLVerifyConfig&) = default;
};

VADIZ_CONFIG_RECORD_JSON(SSLApiVerifyConfig);
VADIZ_CONFIG_RECORD_CEREAL(SSLApiVerifyConfig);
VADIZ_CONFIG_RECORD_JSON(SSLVerifyConfig);
VADIZ_CONFIG_RECORD_CEREAL(SSLVerifyConfig);

// Compact JSON of the record, keys in declaration order, for log lines.
std::string toJsonText(const SSLApiVerifyConfig& config);
std::string toJsonText(const SSLVerifyConfig& config);

// Reads the document from JSON text. Catches nothing: malformed text, a root
// that is not an object, a missing key or a non-boolean value leaves by the
// exception (vadiz::StructCerealizationError or the parser's cereal::Exception),
// so a half-read document never reaches anyone.
SSLVerifyConfig parseSSLVerifyConfig(std::string_view text);

inline constexpr std::string_view kSSLVerifyConfigToggleName = "call_lumo_ssl_config";

// What the start-up controller knows of the account's "call_lumo_ssl_config"
// feature toggle.
struct SSLVerifyConfigToggle {
    bool enabled = false;
    std::string value;
};

// The document the start-up controller stores in the application
// configuration: empty when the account has no such toggle; all false when
// the toggle is off or its value does not read (logged at warning level);
// else the parsed document.
std::optional<SSLVerifyConfig> sslVerifyConfigFromToggle(const std::optional<SSLVerifyConfigToggle>& toggle);

}  // namespace vadiz
