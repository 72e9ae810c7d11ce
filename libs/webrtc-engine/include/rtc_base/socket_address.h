#pragma once

// A transport address: a numeric IP address or a host name that was not
// resolved (an mDNS name of a local candidate, for one), and a port. Plain
// value; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "rtc_base/ip_address.h"

namespace rtc {

class SocketAddress {
public:
    SocketAddress() = default;
    // Text that reads as an IP address gives the address; anything else is
    // kept as a host name without one.
    SocketAddress(std::string_view host, int port) {
        SetIP(host);
        SetPort(port);
    }
    SocketAddress(const IPAddress& ip, int port) : m_ip(ip) { SetPort(port); }

    void SetIP(std::string_view host) {
        m_hostname = std::string(host);
        if (!IPFromString(host, &m_ip)) {
            m_ip = IPAddress();
        }
    }
    void SetIP(const IPAddress& ip) {
        m_hostname.clear();
        m_ip = ip;
    }
    void SetPort(int port) { m_port = static_cast<std::uint16_t>(port); }

    const std::string& hostname() const { return m_hostname; }
    const IPAddress& ipaddr() const { return m_ip; }
    int port() const { return m_port; }

    // Nothing set at all: no host name, no IP address, port 0.
    bool IsNil() const { return m_hostname.empty() && m_ip.IsNil() && m_port == 0; }

    friend bool operator==(const SocketAddress& a, const SocketAddress& b) {
        return a.m_hostname == b.m_hostname && a.m_ip == b.m_ip && a.m_port == b.m_port;
    }

private:
    std::string m_hostname;
    IPAddress m_ip;
    std::uint16_t m_port = 0;
};

}  // namespace rtc
