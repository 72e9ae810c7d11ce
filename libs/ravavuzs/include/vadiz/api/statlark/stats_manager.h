#pragma once

// Every translation unit that sees boost::future must agree on the Boost.Thread
// switches; the call core uses version 5 (executors, continuations).
#ifndef BOOST_THREAD_VERSION
#define BOOST_THREAD_VERSION 5
#endif

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/thread/future.hpp>

#include "vadiz/api/statlark/i_http_client.h"
#include "vadiz/ssl_cert_verify_config.h"

namespace vadiz::api::statlark {

// Settings of the analytics statistics manager. Views: the manager copies
// what it keeps during construction.
struct StatsManagerConfig {
    std::string_view os;
    std::string_view buildType;
    // Connection settings; buildType doubles as the client name of the user agent.
    std::string_view clientVersion;
    std::string_view host;
    std::string_view platformName;
    std::string_view osVersion;
    std::string_view cpuArchitecture;
    std::optional<std::string_view> proxyHost;
    std::optional<std::uint16_t> proxyPort;
    // Credentials of the analytics client.
    std::string_view appId;
    std::string_view apiKey;
    SSLCertVerifyConfig sslCertVerifyConfig;
};

// One custom event of the application.
struct CustomStatisticEvent {
    std::string eventName;
    std::string userId;
    std::string userType;

    friend bool operator==(const CustomStatisticEvent&, const CustomStatisticEvent&) = default;
};

// Sends the application's sign-ins and custom events to the analytics service:
// owns and starts the analytics HTTP client, stamps the fixed attributes on
// every custom event and picks the single or batch request. Owned through a
// shared pointer by the call-core implementation, which calls it from its
// internal queue one operation at a time; its state never changes after
// construction.
class StatsManager : public std::enable_shared_from_this<StatsManager> {
public:
    explicit StatsManager(const StatsManagerConfig& config, const HttpClientFactory& clientFactory = createHttpClient);

    StatsManager(const StatsManager&) = delete;
    StatsManager& operator=(const StatsManager&) = delete;

    boost::future<bool> registerLoginEvents(std::vector<std::string> userIds);
    boost::future<bool> registerCustomEvents(std::vector<CustomStatisticEvent> events);

private:
    std::map<std::string, std::string> attributes(const CustomStatisticEvent& event) const;

    std::unique_ptr<IHttpClient> m_client;
    std::string m_os;
    std::string m_buildType;
};

std::shared_ptr<StatsManager> createStatsManager(const StatsManagerConfig& config);
// The same with a client of the caller's choosing.
std::shared_ptr<StatsManager> createStatsManager(const StatsManagerConfig& config,
                                                 const HttpClientFactory& clientFactory);

}  // namespace vadiz::api::statlark
