#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vadiz::network {

// One plain-HTTP request for the revocation check (OCSP answers and CRLs are
// served over http by design; they are signed). Blocks the calling thread for
// at most `timeout`; runs its own I/O context, so it may be called from inside
// another context's handler.
struct HttpFetchResult {
    std::optional<std::string> body;  // set on status 200
    std::string error;                // what went wrong otherwise
};

HttpFetchResult httpFetch(std::string_view url,
                          std::string_view method,
                          std::string body,
                          std::string_view contentType,
                          std::chrono::milliseconds timeout);

}  // namespace vadiz::network
