#pragma once

// The media stack's peer connection, as far as the call core uses it yet: the
// two state enumerations that its observers report and the getters for them.
// The engine implements it and hands it out through rtc::scoped_refptr; the
// call core drives it on the session's signaling thread.

#include "api/ref_count.h"

namespace webrtc {

class PeerConnectionInterface : public rtc::RefCountInterface {
public:
  // The aggregate connection state; numbers 0 to 5 in this order.
  enum class PeerConnectionState {
    kNew = 0,
    kConnecting = 1,
    kConnected = 2,
    kDisconnected = 3,
    kFailed = 4,
    kClosed = 5,
  };

  // The ICE agent's state; the call core compares the raw numbers.
  enum IceConnectionState {
    kIceConnectionNew = 0,
    kIceConnectionChecking = 1,
    kIceConnectionConnected = 2,
    kIceConnectionCompleted = 3,
    kIceConnectionFailed = 4,
    kIceConnectionDisconnected = 5,
    kIceConnectionClosed = 6,
    kIceConnectionMax = 7,
  };

  virtual PeerConnectionState peer_connection_state() = 0;
  virtual IceConnectionState ice_connection_state() = 0;

protected:
  ~PeerConnectionInterface() override = default;
};

}  // namespace webrtc
