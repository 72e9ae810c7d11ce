#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vadiz::api::lumo {

// One ICE server of a call's conversation parameters, as the REST API and the
// queue-poll form deliver it. A plain value.
struct IceServer {
    std::optional<std::string> credential;
    std::vector<std::string> urls;
    std::optional<std::string> username;

    friend bool operator==(const IceServer&, const IceServer&) = default;
};

}  // namespace vadiz::api::lumo
