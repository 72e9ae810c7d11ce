#include "vadiz/http_client_base_config.h"

#include <boost/algorithm/string/predicate.hpp>
#include <fmt/format.h>

namespace vadiz {

namespace {

std::string platformPart(std::string_view platformName, std::string_view osVersion, std::string_view cpuArchitecture) {
    if (boost::algorithm::iequals(platformName, "windows")) {
        return fmt::format("Windows {}; {}", osVersion, cpuArchitecture);
    }
    if (boost::algorithm::iequals(platformName, "osx")) {
        // The machine does not change while we run.
        static const std::string processor = boost::algorithm::iequals(cpuArchitecture, "arm64") ? "ARM" : "Intel";
        return fmt::format("Macintosh; {} Mac OS X {}", processor, osVersion);
    }
    if (boost::algorithm::iequals(platformName, "linux")) {
        return fmt::format("X11; {}; Linux {}", platformName, osVersion);
    }
    return fmt::format("{} {}; {}", platformName, osVersion, cpuArchitecture);
}

}  // namespace

HTTPClientBaseConfig::HTTPClientBaseConfig(std::string clientNameValue,
                                           std::string clientVersionValue,
                                           std::string hostValue,
                                           std::string_view platformName,
                                           std::string_view osVersion,
                                           std::string_view cpuArchitecture,
                                           std::optional<std::uint16_t> portValue,
                                           std::optional<std::string> proxyHostValue,
                                           std::optional<std::uint16_t> proxyPortValue,
                                           SSLCertVerifyConfig sslCertVerifyConfigValue)
    : clientName(std::move(clientNameValue)),
      clientVersion(std::move(clientVersionValue)),
      host(std::move(hostValue)),
      port(portValue),
      proxyHost(std::move(proxyHostValue)),
      proxyPort(proxyPortValue),
      sslCertVerifyConfig(sslCertVerifyConfigValue),
      userAgent(fmt::format("{}/{} ({}) {}",
                            clientName,
                            clientVersion,
                            platformPart(platformName, osVersion, cpuArchitecture),
                            "Boost.Beast/357")) {}

}  // namespace vadiz
