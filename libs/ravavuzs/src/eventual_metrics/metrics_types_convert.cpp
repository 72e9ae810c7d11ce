#include "vadiz/eventual_metrics/metrics_types_convert.h"

#include "vadiz/common/assert.h"

namespace vadiz {

VadizConnectionState toVadizConnectionState(webrtc::PeerConnectionInterface::PeerConnectionState state) {
  using State = webrtc::PeerConnectionInterface::PeerConnectionState;
  switch (state) {
    case State::kNew:
      return VadizConnectionState::New;
    case State::kConnecting:
      return VadizConnectionState::Connecting;
    case State::kConnected:
      return VadizConnectionState::Connected;
    case State::kDisconnected:
      return VadizConnectionState::Disconnected;
    case State::kFailed:
      return VadizConnectionState::Failed;
    case State::kClosed:
      return VadizConnectionState::Closed;
  }
  VADIZ_UNREACHABLE();
}

metrics::TopologyExtraData toMetricsTopology(signaling::Topology topology) {
  return metrics::TopologyExtraData{static_cast<std::uint8_t>(topology)};
}

signaling::Topology fromMetricsTopology(const metrics::TopologyExtraData& extraData) {
  return static_cast<signaling::Topology>(extraData.topology);
}

}  // namespace vadiz
