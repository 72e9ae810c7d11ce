#pragma once

// Turns RTCConfiguration's ICE servers into webrtcbin's server URLs:
// "stun:host[:port]" becomes "stun://host:port", "turn(s):host[:port]
// [?transport=udp|tcp]" with its credentials becomes
// "turn(s)://user:password@host:port[?transport=...]" with both credentials
// URL-encoded. Stateless; any thread.

#include <string>
#include <vector>

#include "api/peer_connection_interface.h"
#include "api/rtc_error.h"

namespace webrtc {

class IceServerUrls {
public:
  struct Converted {
    // webrtcbin takes a single STUN server: the first one given.
    std::string stun;
    std::vector<std::string> turn;
  };

  // SYNTAX_ERROR for a URL that does not parse, INVALID_PARAMETER for a TURN
  // server without credentials.
  static RTCErrorOr<Converted> Convert(const PeerConnectionInterface::IceServers& servers);
};

}  // namespace webrtc
