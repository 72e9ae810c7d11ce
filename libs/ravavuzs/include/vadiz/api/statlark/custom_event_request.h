#pragma once

#include <map>
#include <optional>
#include <string>

namespace vadiz::api::statlark {

// Body of one custom event of the analytics service. A plain value.
struct CustomEventRequest {
    std::string customUserId;
    std::string customEventName;
    std::optional<std::map<std::string, std::string>> customEventParams;

    friend bool operator==(const CustomEventRequest&, const CustomEventRequest&) = default;
};

}  // namespace vadiz::api::statlark
