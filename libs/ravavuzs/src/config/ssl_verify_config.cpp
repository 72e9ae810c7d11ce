#include "config_record_json.h"

#include "vadiz/config/ssl_verify_config.h"

#include <exception>

#include <spdlog/spdlog.h>

#include "vadiz/meta/compact_json.h"

namespace vadiz {

namespace {

VADIZ_CONFIG_FIELDS(SSLApiVerifyConfig) {
    f("vadizApi", r.vadizApi);
    f("signaling", r.signaling);
    f("statlark", r.statlark);
}

VADIZ_CONFIG_FIELDS(SSLVerifyConfig) {
    f("certVerifyConfig", r.certVerifyConfig);
    f("apiVerifyConfig", r.apiVerifyConfig);
}

}  // namespace

VADIZ_CONFIG_RECORD_JSON_IMPL(SSLApiVerifyConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SSLApiVerifyConfig)
VADIZ_CONFIG_RECORD_JSON_IMPL(SSLVerifyConfig)
VADIZ_CONFIG_RECORD_CEREAL_IMPL(SSLVerifyConfig)

std::string toJsonText(const SSLApiVerifyConfig& config) {
    return meta::toCompactJson(config);
}

std::string toJsonText(const SSLVerifyConfig& config) {
    return meta::toCompactJson(config);
}

SSLVerifyConfig parseSSLVerifyConfig(std::string_view text) {
    SSLVerifyConfig config;
    meta::JsonTextReader reader(text);
    loadJson(reader.archive(), config);
    return config;
}

std::optional<SSLVerifyConfig> sslVerifyConfigFromToggle(const std::optional<SSLVerifyConfigToggle>& toggle) {
    if (!toggle) {
        return std::nullopt;
    }
    SSLVerifyConfig config;
    if (!toggle->enabled) {
        spdlog::debug("{} is disabled", kSSLVerifyConfigToggleName);
        return config;
    }
    try {
        config = parseSSLVerifyConfig(toggle->value);
        spdlog::debug("SSLVerifyConfig has been successfully parsed {}", toJsonText(config));
    } catch (const std::exception& e) {
        // Assigned only on success, so a failed read keeps every flag off.
        spdlog::warn("Can not parse SSLVerifyConfig from toggle: {}", e.what());
    }
    return config;
}

}  // namespace vadiz
