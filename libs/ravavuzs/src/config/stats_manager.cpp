#include "vadiz/api/statlark/stats_manager.h"

#include <stdexcept>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"

namespace vadiz::api::statlark {

namespace {

boost::future<bool> noClient() {
    return boost::make_exceptional_future<bool>(std::runtime_error("StatsManager has no analytics client"));
}

}  // namespace

StatsManager::StatsManager(const StatsManagerConfig& config, const HttpClientFactory& clientFactory)
    : m_os(config.os), m_buildType(config.buildType) {
    const HTTPClientBaseConfig baseConfig(
        std::string(config.buildType),
        std::string(config.clientVersion),
        std::string(config.host),
        config.platformName,
        config.osVersion,
        config.cpuArchitecture,
        std::nullopt,
        config.proxyHost ? std::optional<std::string>(*config.proxyHost) : std::nullopt,
        config.proxyPort,
        config.sslCertVerifyConfig);
    if (clientFactory) {
        m_client = clientFactory(baseConfig, config.appId, config.apiKey);
    }
    spdlog::info("StatsManager SSLCertVerifyConfig: {}", toJsonText(config.sslCertVerifyConfig));
    if (VADIZ_ASSERT_MSG(m_client, "StatsManager has no analytics client")) {
        m_client->start();
    }
}

boost::future<bool> StatsManager::registerLoginEvents(std::vector<std::string> userIds) {
    if (!m_client) {
        return noClient();
    }
    if (userIds.size() == 1) {
        return m_client->login(std::move(userIds.front()));
    }
    return m_client->loginBatch(std::move(userIds));
}

boost::future<bool> StatsManager::registerCustomEvents(std::vector<CustomStatisticEvent> events) {
    if (!m_client) {
        return noClient();
    }
    if (events.size() == 1) {
        auto& event = events.front();
        auto params = attributes(event);
        return m_client->customEvent(std::move(event.userId), std::move(event.eventName), std::move(params));
    }
    std::vector<CustomEventRequest> requests;
    requests.reserve(events.size());
    for (auto& event : events) {
        auto params = attributes(event);
        requests.push_back(CustomEventRequest{std::move(event.userId), std::move(event.eventName), std::move(params)});
    }
    return m_client->customEventBatch(std::move(requests));
}

std::map<std::string, std::string> StatsManager::attributes(const CustomStatisticEvent& event) const {
    return {{"os", m_os}, {"buildType", m_buildType}, {"userType", event.userType}};
}

std::shared_ptr<StatsManager> createStatsManager(const StatsManagerConfig& config) {
    return std::make_shared<StatsManager>(config);
}

std::shared_ptr<StatsManager> createStatsManager(const StatsManagerConfig& config,
                                                 const HttpClientFactory& clientFactory) {
    return std::make_shared<StatsManager>(config, clientFactory);
}

}  // namespace vadiz::api::statlark
