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

// The candidate types in the agent's words.
inline constexpr char LOCAL_PORT_TYPE[] = "local";
inline constexpr char STUN_PORT_TYPE[] = "stun";
inline constexpr char PRFLX_PORT_TYPE[] = "prflx";
inline constexpr char RELAY_PORT_TYPE[] = "relay";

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

    // The ICE credentials the candidate was gathered under (the SDP "ufrag"
    // extension carries the user fragment); empty when unknown.
    const std::string& username() const { return m_username; }
    void set_username(std::string_view username) { m_username = std::string(username); }
    const std::string& password() const { return m_password; }
    void set_password(std::string_view password) { m_password = std::string(password); }

    // The STUN or TURN server a reflexive or relayed candidate came from.
    const std::string& url() const { return m_url; }
    void set_url(std::string_view url) { m_url = std::string(url); }

    bool is_local() const { return m_type == LOCAL_PORT_TYPE; }
    bool is_stun() const { return m_type == STUN_PORT_TYPE; }
    bool is_prflx() const { return m_type == PRFLX_PORT_TYPE; }
    bool is_relay() const { return m_type == RELAY_PORT_TYPE; }

    // Same transport address, protocol, component and type: the candidate a
    // removal names, whatever its other fields say.
    bool IsEquivalent(const Candidate& other) const {
        return m_component == other.m_component && m_protocol == other.m_protocol &&
               m_address == other.m_address && m_type == other.m_type;
    }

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
    std::string m_username;
    std::string m_password;
    std::string m_url;
};

// The local and remote candidate of one ICE candidate pair.
class CandidatePair {
public:
    CandidatePair() = default;
    CandidatePair(const Candidate& local, const Candidate& remote) : m_local(local), m_remote(remote) {}

    const Candidate& local_candidate() const { return m_local; }
    const Candidate& remote_candidate() const { return m_remote; }

private:
    Candidate m_local;
    Candidate m_remote;
};

// The ICE agent switched to another candidate pair.
struct CandidatePairChangeEvent {
    CandidatePair selected_candidate_pair;
    std::int64_t last_data_received_ms = 0;
    std::string reason;
    // How long no pair was usable before this one, in milliseconds.
    std::int64_t estimated_disconnected_time_ms = 0;
};

}  // namespace cricket
