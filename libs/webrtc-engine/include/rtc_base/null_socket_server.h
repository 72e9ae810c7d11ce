#pragma once

// The socket server of a thread that only runs tasks (worker, signaling).

#include "rtc_base/socket_server.h"

namespace rtc {

class NullSocketServer : public SocketServer {
public:
  bool handles_io() const override { return false; }
};

}  // namespace rtc
