#include "vadiz/metrics/api_path_metric_name.h"

#include <algorithm>

#include "vadiz/metrics/sdk_metrics_constants.h"

namespace vadiz {

const std::string kApiPathPrefix = "api/";

std::string apiPathToMetricName(const std::string& path) {
  std::string::size_type start = path.find(kApiPathPrefix);
  start = start == std::string::npos ? 0 : start + kApiPathPrefix.size();
  start = path.find_first_not_of('/', start);
  if (start == std::string::npos) return {};
  std::string name = path.substr(start);
  std::replace(name.begin(), name.end(), '/', '.');
  return name;
}

namespace sdk_metrics {

const std::string kPlatform = "DESKTOP";

}  // namespace sdk_metrics

}  // namespace vadiz
