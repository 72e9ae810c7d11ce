#pragma once

// The call core's view of a peer connection's state, as the call metrics
// report it. Plain value; any thread.

#include <cstdint>

namespace vadiz {

enum class VadizConnectionState : std::int32_t {
  New = 0,
  Connecting = 1,
  Connected = 2,
  Disconnected = 3,
  Failed = 4,
  Closed = 5,
};

}  // namespace vadiz
