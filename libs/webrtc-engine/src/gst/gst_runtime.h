#pragma once

// GStreamer as a process-wide service of the engine: initialised once, with
// the plugins the peer connection needs checked once, and the DTLS key that
// every webrtcbin of the process shares generated once. Static functions; any
// thread.

#include <string>

namespace webrtc::gst {

class GstRuntime {
public:
  // Empty when GStreamer is up and webrtcbin with its ICE, DTLS, SRTP and
  // SCTP elements is installed; what is missing otherwise. Cheap after the
  // first call.
  static std::string EnsureInitialized();

  // Generates the process's DTLS certificate now (the first DTLS element of a
  // process takes up to a second for its RSA key) so that no peer connection
  // pays for it. Blocks the first caller; later calls return at once.
  static void WarmUpDtls();

  // Ends the idle threads GLib keeps in its shared thread pool once pipelines
  // that used them are gone.
  static void ReleaseIdleThreads();
};

}  // namespace webrtc::gst
