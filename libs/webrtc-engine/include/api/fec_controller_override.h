#pragma once

// Lets an encoder switch forward error correction of its stream on or off
// (e.g. while it sends temporal layers that protect themselves).

namespace webrtc {

class FecControllerOverride {
public:
  virtual ~FecControllerOverride() = default;
  virtual void SetFecAllowed(bool fec_allowed) = 0;
};

}  // namespace webrtc
