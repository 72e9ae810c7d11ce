#pragma once

// The network thread's socket server (see socket_server.h).

#include "rtc_base/socket_server.h"

namespace rtc {

class PhysicalSocketServer : public SocketServer {
public:
  bool handles_io() const override { return true; }
};

}  // namespace rtc
