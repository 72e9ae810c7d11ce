#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vadiz {

// One aggregated snapshot of the WebRTC statistics of the call's session.
// Plain value; the statistics collector fills it, the metrics read it.
struct RTCAggregatedStats {
  // Statistics values by name, as the collector found them.
  std::map<std::string, std::string> values;
  // When the snapshot was taken, milliseconds since the epoch.
  std::int64_t timestampMs = 0;

  friend bool operator==(const RTCAggregatedStats&, const RTCAggregatedStats&) = default;
};

}  // namespace vadiz
