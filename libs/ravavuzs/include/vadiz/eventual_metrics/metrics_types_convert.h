#pragma once

// Conversions used when reporting call metrics: a WebRTC peer connection state
// to the call core's connection state, and a signaling topology to the form a
// topology metric event carries. Pure functions; any thread.

#include "api/peer_connection_interface.h"
#include "vadiz/metrics/metric_event.h"
#include "vadiz/metrics/vadiz_connection_state.h"
#include "vadiz/signaling/commands_enums.h"

namespace vadiz {

// The six states map to the same numbers. A value outside them is reported
// through the assertion path and gives Failed.
VadizConnectionState toVadizConnectionState(webrtc::PeerConnectionInterface::PeerConnectionState state);

metrics::TopologyExtraData toMetricsTopology(signaling::Topology topology);

// The reverse, for readers of a topology metric event.
signaling::Topology fromMetricsTopology(const metrics::TopologyExtraData& extraData);

}  // namespace vadiz
