#include "vadiz/http_request_timings.h"

namespace vadiz {

void HTTPRequestTimings::setProxyDuration(std::int64_t ms) {
    m_proxyDuration = ms;
    m_isProxyConnection = true;
}

void HTTPRequestTimings::addTarget(std::string_view target) {
    m_targets.emplace_back(target.substr(0, target.find('?')));
}

std::int64_t HTTPRequestTimings::totalDuration() const {
    return m_dnsDuration + m_connectDuration + m_proxyDuration + m_tlsDuration + m_requestDuration +
           m_closeDuration;
}

}  // namespace vadiz
