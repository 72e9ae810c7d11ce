#pragma once

// Small enumerations that travel with call metric events and reports: how a
// call was entered, how far the application's warm-up had got, and how the
// first-media measurement classifies a call. Plain values; any thread.

#include <cstdint>
#include <string_view>

namespace vadiz::metrics {

enum class CallDirection : std::int32_t {
  outgoing = 0,
  incoming = 1,
  join = 2,
};

enum class WarmupStatus : std::int32_t {
  warmup_finished = 0,
  warmup_inprogress = 1,
  warmup_start = 2,
};

enum class FirstMediaType : std::int32_t {
  direct_outgoing = 0,
  direct_incoming = 1,
  direct_join = 2,
  server_incoming = 3,
  server_join_server = 4,
  server_change_topology = 5,
};
// The call metrics collector knows the classification by this name.
using CallType = FirstMediaType;

// "outgoing", "warmup_start", "direct_join", ...; a value outside the
// enumeration gives the empty text.
std::string_view toString(CallDirection direction);
std::string_view toString(WarmupStatus status);
std::string_view toString(FirstMediaType type);

}  // namespace vadiz::metrics
