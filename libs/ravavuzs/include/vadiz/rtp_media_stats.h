#pragma once

#include <cstdint>
#include <optional>

namespace vadiz {

// Media statistics of the call's RTP transport as a whole. Plain value,
// copied whole into the event that carries it.
struct RtpMediaStats {
  // Totals of the sent and received media, absent until measured.
  struct Direction {
    std::uint64_t bytes = 0;
    std::uint64_t packets = 0;
    std::uint64_t packetsLost = 0;

    friend bool operator==(const Direction&, const Direction&) = default;
  };

  std::optional<Direction> outgoing;
  std::optional<Direction> incoming;
  float rttMs = 0.0f;
  float loss = 0.0f;
  float jitterMs = 0.0f;
  // Topology the figures were taken on: 1 direct, 2 server.
  std::uint8_t topology = 0;

  friend bool operator==(const RtpMediaStats&, const RtpMediaStats&) = default;
};

}  // namespace vadiz
