#pragma once

// Names under which the call metrics report the timings of remote API
// requests. Stateless; callable from any thread.

#include <string>

namespace vadiz {

// Everything up to and including the first occurrence is dropped from a
// request path before it becomes a metric name.
extern const std::string kApiPathPrefix;

// "/rest/api/conf/vadiz/start" -> "conf.vadiz.start": the text after the
// first kApiPathPrefix (or the whole text), without its leading slashes, with
// every other slash turned into a full stop. Never fails.
std::string apiPathToMetricName(const std::string& path);

}  // namespace vadiz
