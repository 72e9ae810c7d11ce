#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vadiz {

// How long each phase of one HTTPS exchange took, in whole milliseconds.
// The HTTP clients create one per exchange, the HTTP client base fills it on
// its network strand, and the call metrics read it once the exchange is over.
// A plain value: copied or moved as a whole, never shared between threads.
class HTTPRequestTimings {
public:
    HTTPRequestTimings() = default;

    const std::vector<std::string>& targets() const { return m_targets; }
    std::int64_t dnsDuration() const { return m_dnsDuration; }
    std::int64_t connectDuration() const { return m_connectDuration; }
    std::int64_t proxyDuration() const { return m_proxyDuration; }
    std::int64_t tlsDuration() const { return m_tlsDuration; }
    std::int64_t requestDuration() const { return m_requestDuration; }
    std::int64_t closeDuration() const { return m_closeDuration; }
    bool isProxyConnection() const { return m_isProxyConnection; }

    void setDnsDuration(std::int64_t ms) { m_dnsDuration = ms; }
    void setConnectDuration(std::int64_t ms) { m_connectDuration = ms; }
    // A tunnel was set up, however fast, so the exchange went through a proxy.
    void setProxyDuration(std::int64_t ms);
    void setTlsDuration(std::int64_t ms) { m_tlsDuration = ms; }
    void setCloseDuration(std::int64_t ms) { m_closeDuration = ms; }
    void addRequestDuration(std::int64_t ms) { m_requestDuration += ms; }
    // Keeps the path only: query parts may carry identifiers that don't
    // belong in metrics.
    void addTarget(std::string_view target);

    std::int64_t totalDuration() const;

    friend bool operator==(const HTTPRequestTimings&, const HTTPRequestTimings&) = default;

private:
    std::vector<std::string> m_targets;
    std::int64_t m_dnsDuration = 0;
    std::int64_t m_connectDuration = 0;
    std::int64_t m_proxyDuration = 0;
    std::int64_t m_tlsDuration = 0;
    std::int64_t m_requestDuration = 0;
    std::int64_t m_closeDuration = 0;
    bool m_isProxyConnection = false;
};

}  // namespace vadiz
