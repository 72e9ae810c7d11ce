#pragma once

// An IPv4 or IPv6 address, or none at all (family AF_UNSPEC). Only what the
// call core needs of it: building one from text or from the socket structs,
// telling the family and printing it. Plain value; any thread.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <string_view>

namespace rtc {

class IPAddress {
public:
    IPAddress() = default;
    explicit IPAddress(const in_addr& ip4) : m_family(AF_INET) { m_v4 = ip4; }
    explicit IPAddress(const in6_addr& ip6) : m_family(AF_INET6) { m_v6 = ip6; }

    int family() const { return m_family; }
    bool IsNil() const { return m_family == AF_UNSPEC; }

    // Dotted quad or the shortest IPv6 form, without brackets; empty for none.
    std::string ToString() const {
        char text[INET6_ADDRSTRLEN] = {};
        const void* bytes = m_family == AF_INET ? static_cast<const void*>(&m_v4) : static_cast<const void*>(&m_v6);
        if (m_family == AF_UNSPEC || inet_ntop(m_family, bytes, text, sizeof(text)) == nullptr) {
            return {};
        }
        return text;
    }

    friend bool operator==(const IPAddress& a, const IPAddress& b) {
        if (a.m_family != b.m_family) return false;
        if (a.m_family == AF_INET) return a.m_v4.s_addr == b.m_v4.s_addr;
        if (a.m_family == AF_INET6) return std::memcmp(&a.m_v6, &b.m_v6, sizeof(in6_addr)) == 0;
        return true;
    }

private:
    int m_family = AF_UNSPEC;
    in_addr m_v4{};
    in6_addr m_v6{};
};

// Reads a numeric IPv4 or IPv6 address; false (and `out` untouched) otherwise.
inline bool IPFromString(std::string_view text, IPAddress* out) {
    const std::string copy(text);  // inet_pton wants a terminated string
    in_addr ip4{};
    if (inet_pton(AF_INET, copy.c_str(), &ip4) == 1) {
        *out = IPAddress(ip4);
        return true;
    }
    in6_addr ip6{};
    if (inet_pton(AF_INET6, copy.c_str(), &ip6) == 1) {
        *out = IPAddress(ip6);
        return true;
    }
    return false;
}

}  // namespace rtc
