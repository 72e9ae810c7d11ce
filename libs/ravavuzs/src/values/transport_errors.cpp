#include "vadiz/transport/errors.h"

#include <fmt/format.h>

#include "vadiz/common/assert.h"

namespace vadiz::transport::errors {

namespace {

// The leading numbers are part of the fixed codes, not computed.
const char* codeText(server::Ws error) {
    switch (error) {
        case server::Ws::Timeout:
            return "1:timeout";
        case server::Ws::ObsoleteClient:
            return "102:obsolete-client";
        case server::Ws::ConversationEnded:
            return "110:conversation-ended";
    }
    return nullptr;
}

const char* codeText(network::Rtc error) {
    switch (error) {
        case network::Rtc::ConnectionTimeout:
            return "1:RTC connection failed with timeout";
    }
    return nullptr;
}

std::string reasonText(const char* pattern, const char* suffix) {
    if (!VADIZ_ASSERT_MSG(suffix != nullptr, "error description must exist")) return {};
    return fmt::format(fmt::runtime(pattern), suffix);
}

}  // namespace

std::string toReasonText(const TransportError& error) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, server::Ws>) {
                return reasonText("server:ws:{}", codeText(value));
            } else {
                return reasonText("network:rtc:{}", codeText(value));
            }
        },
        error);
}

}  // namespace vadiz::transport::errors
