// Conversions used when reporting call metrics.

#include "vadiz/eventual_metrics/metrics_types_convert.h"

#include <gtest/gtest.h>

#include "test_support/death_test.h"

namespace vadiz {
namespace {

using PcState = webrtc::PeerConnectionInterface::PeerConnectionState;

TEST(MetricsTypesConvertTest, PeerConnectionStatesKeepTheirNumbers) {
  const std::pair<PcState, VadizConnectionState> table[] = {
      {PcState::kNew, VadizConnectionState::New},
      {PcState::kConnecting, VadizConnectionState::Connecting},
      {PcState::kConnected, VadizConnectionState::Connected},
      {PcState::kDisconnected, VadizConnectionState::Disconnected},
      {PcState::kFailed, VadizConnectionState::Failed},
      {PcState::kClosed, VadizConnectionState::Closed},
  };
  for (const auto& [state, expected] : table) {
    EXPECT_EQ(toVadizConnectionState(state), expected);
    EXPECT_EQ(static_cast<int>(toVadizConnectionState(state)), static_cast<int>(state));
  }
}

TEST(MetricsTypesConvertDeathTest, AnUnknownPeerConnectionStateStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int state : {6, -1}) {
    EXPECT_DEATH(
        {
          test_support::logToStderr();
          toVadizConnectionState(static_cast<PcState>(state));
        },
        "VADIZ_UNREACHABLE was reached.*in function 'toVadizConnectionState'")
        << state;
  }
}

TEST(MetricsTypesConvertTest, TopologyTravelsUnchanged) {
  for (const auto topology : {signaling::Topology::UNKNOWN, signaling::Topology::DIRECT, signaling::Topology::SERVER}) {
    const auto extra = toMetricsTopology(topology);
    EXPECT_EQ(extra.topology, static_cast<std::uint8_t>(topology));
    EXPECT_EQ(fromMetricsTopology(extra), topology);
  }
}

}  // namespace
}  // namespace vadiz
