#pragma once

// Every translation unit that sees boost::future must agree on the Boost.Thread
// switches; the call core uses version 5 (executors, continuations).
#ifndef BOOST_THREAD_VERSION
#define BOOST_THREAD_VERSION 5
#endif

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/thread/future.hpp>

#include "vadiz/api/statlark/custom_event_request.h"
#include "vadiz/http_client_base_config.h"

namespace vadiz::api::statlark {

// What the statistics manager needs of the analytics HTTP client. The
// operations may be called from any thread; the futures complete on the
// client's network thread with true when the service answered "OK".
class IHttpClient {
public:
    virtual ~IHttpClient() = default;

    // Starts the network thread; exchanges run only after this.
    virtual void start() = 0;
    virtual boost::future<bool> login(std::string customUserId) = 0;
    virtual boost::future<bool> loginBatch(std::vector<std::string> customUserIds) = 0;
    virtual boost::future<bool> customEvent(std::string customUserId,
                                            std::string customEventName,
                                            std::optional<std::map<std::string, std::string>> customEventParams) = 0;
    virtual boost::future<bool> customEventBatch(std::vector<CustomEventRequest> events) = 0;
};

// Makes a client from the connection settings, the application identifier
// and the API key.
using HttpClientFactory = std::function<std::unique_ptr<IHttpClient>(
    const HTTPClientBaseConfig& config, std::string_view appId, std::string_view apiKey)>;

// The analytics client of this build.
std::unique_ptr<IHttpClient> createHttpClient(const HTTPClientBaseConfig& config,
                                              std::string_view appId,
                                              std::string_view apiKey);

}  // namespace vadiz::api::statlark
