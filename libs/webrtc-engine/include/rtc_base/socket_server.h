#pragma once

// What a thread waits on between its tasks. The ICE agent does its network
// I/O on its own threads here, so a thread's socket server only says what
// the thread is meant for; the thread owns it.

namespace rtc {

class SocketServer {
public:
  virtual ~SocketServer() = default;
  // True for a server that does network I/O (the network thread's).
  virtual bool handles_io() const = 0;
};

}  // namespace rtc
