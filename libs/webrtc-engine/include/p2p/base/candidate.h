#pragma once

// One ICE candidate as the ICE agent reports it: the fields that go into its
// SDP text, plus the network it was gathered on. The type is kept in the
// agent's own words ("local", "stun", "relay", "prflx"), not in SDP's. Plain
// value; any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include "rtc_base/socket_address.h"

namespace cricket {

class Candidate {
public:
    Candidate() = default;

    const std::string& type() const { return m_type; }
    void set_type(std::string_view type) { m_type = std::string(type); }

    const std::string& foundation() const { return m_foundation; }
    void set_foundation(std::string_view foundation) { m_foundation = std::string(foundation); }

    int component() const { return m_component; }
    void set_component(int component) { m_component = component; }

    // "udp", "tcp", "ssltcp" or "tls", as gathered.
    const std::string& protocol() const { return m_protocol; }
    void set_protocol(std::string_view protocol) { m_protocol = std::string(protocol); }

    std::uint32_t priority() const { return m_priority; }
    void set_priority(std::uint32_t priority) { m_priority = priority; }

    const rtc::SocketAddress& address() const { return m_address; }
    void set_address(const rtc::SocketAddress& address) { m_address = address; }

    // The base a reflexive or relayed candidate was derived from; nil for host ones.
    const rtc::SocketAddress& related_address() const { return m_relatedAddress; }
    void set_related_address(const rtc::SocketAddress& address) { m_relatedAddress = address; }

    // "active", "passive" or "so" for TCP candidates.
    const std::string& tcptype() const { return m_tcptype; }
    void set_tcptype(std::string_view tcptype) { m_tcptype = std::string(tcptype); }

    std::uint32_t generation() const { return m_generation; }
    void set_generation(std::uint32_t generation) { m_generation = generation; }

    std::uint16_t network_id() const { return m_networkId; }
    void set_network_id(std::uint16_t id) { m_networkId = id; }

    std::uint16_t network_cost() const { return m_networkCost; }
    void set_network_cost(std::uint16_t cost) { m_networkCost = cost; }

    // The media section ("mid") the candidate belongs to.
    const std::string& transport_name() const { return m_transportName; }
    void set_transport_name(std::string_view name) { m_transportName = std::string(name); }

private:
    std::string m_type;
    std::string m_foundation;
    int m_component = 0;
    std::string m_protocol;
    std::uint32_t m_priority = 0;
    rtc::SocketAddress m_address;
    rtc::SocketAddress m_relatedAddress;
    std::string m_tcptype;
    std::uint32_t m_generation = 0;
    std::uint16_t m_networkId = 0;
    std::uint16_t m_networkCost = 0;
    std::string m_transportName;
};

}  // namespace cricket
