#include "vadiz/transport/rfc_candidate_string.h"

#include <iterator>
#include <string_view>

#include <fmt/format.h>

namespace vadiz::transport {

namespace {

// The ICE agent names candidate types in its own words; SDP has its own.
std::optional<std::string_view> sdpCandidateType(std::string_view type) {
    if (type == "local") return "host";
    if (type == "stun") return "srflx";
    if (type == "relay") return "relay";
    if (type == "prflx") return "prflx";
    return std::nullopt;
}

// An unresolved host name stands in for the IP address (mDNS candidates);
// SDP's connection-address allows either.
std::string connectionAddress(const rtc::SocketAddress& address) {
    return address.ipaddr().IsNil() ? address.hostname() : address.ipaddr().ToString();
}

}  // namespace

std::optional<std::string> toRfcCandidateString(const cricket::Candidate& candidate) {
    const auto type = sdpCandidateType(candidate.type());
    if (!type) {
        return std::nullopt;
    }
    std::string text;
    auto out = std::back_inserter(text);
    fmt::format_to(out, "candidate:{} {} {} {} {} {} typ {} ", candidate.foundation(), candidate.component(),
                   candidate.protocol(), candidate.priority(), connectionAddress(candidate.address()),
                   candidate.address().port(), *type);
    if (const auto& related = candidate.related_address(); !related.IsNil()) {
        // Only the IP: a related address known by name alone leaves it empty.
        fmt::format_to(out, "raddr {} rport {} ", related.ipaddr().ToString(), related.port());
    }
    if (candidate.protocol() == "tcp" && !candidate.tcptype().empty()) {
        fmt::format_to(out, "tcptype {} ", candidate.tcptype());
    }
    fmt::format_to(out, "generation {}", candidate.generation());
    if (candidate.network_id() != 0) {
        fmt::format_to(out, " network-id {}", candidate.network_id());
    }
    if (candidate.network_cost() != 0) {
        fmt::format_to(out, " network-cost {}", candidate.network_cost());
    }
    return text;
}

}  // namespace vadiz::transport
