#pragma once

// Reads the ICE and DTLS side of one webrtcbin's transports for the
// statistics report, where webrtcbin's own statistics say little: libnice's
// candidates, selected pair and component state, the transports' states and
// certificates, the SRTP profile, and the bytes through each ICE component,
// counted by probes this class puts on webrtcbin's ICE elements (they live as
// long as the elements). Stateless otherwise; called on the signaling thread,
// reading only objects that are safe to read from any thread.

#include <gst/gst.h>

#include <vector>

#include "peer_connection/stats_sources.h"

namespace webrtc {

class TransportStatsCollector {
public:
  // Starts counting traffic on the ICE components that exist now. Cheap and
  // idempotent: called on every statistics request, so components created
  // since are picked up.
  static void Watch(GstElement* webrtcbin);

  // Every transport in use (data channels' and media's, once each).
  static std::vector<StatsSources::Transport> Collect(GstElement* webrtcbin);
};

}  // namespace webrtc
