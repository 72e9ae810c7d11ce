#pragma once

// Statistics events, raised on the WebRTC threads by the transport and on the
// internal queue by the SDK implementation. The implementation subscribes to
// most of them on the internal queue; the application receives
// RtpMediaStatsUpdated on the external queue and VideoStreamStatsUpdated
// through the implementation's own subscription.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "vadiz/participant_key.h"
#include "vadiz/rtc_aggregated_stats.h"
#include "vadiz/rtp_media_stats.h"
#include "vadiz/stream_key.h"

namespace vadiz::events {

struct VideoStreamStatsUpdated {
  // The transport raises it with the internal key; the implementation hands
  // the application a copy that carries the application's key instead.
  std::variant<VideoStreamKeyInternal, VideoStreamKeyCommon> streamKey;
  std::string trackId = "unknown";
  std::string codec = "video/unknown";
  std::string implementation = "unknown";
  std::int32_t packetsLost = 0;
  std::optional<std::uint64_t> fecPacketsReceived;
  std::optional<std::uint64_t> fecPacketsDiscarded;
  // Bytes per second.
  double byteRate = 0.0;
  std::uint32_t frameWidth = 0;
  std::uint32_t frameHeight = 0;
  double frameRate = 0.0;
  std::uint32_t keyFrames = 0;
  std::uint32_t firCount = 0;
  std::uint32_t pliCount = 0;
  std::uint32_t nackCount = 0;
};

struct AudioStreamStatsUpdated {
  AudioStreamKeyInternal streamKey;
  std::string trackId = "unknown";
  std::int32_t packetsLost = 0;
  std::optional<std::uint64_t> fecPacketsReceived;
  std::optional<std::uint64_t> fecPacketsDiscarded;
  // Bytes per second.
  double byteRate = 0.0;
};

struct RtpMediaStatsUpdated {
  RtpMediaStats stats;
};

struct ParticipantNetworkStatus {
  ParticipantKeyInternal participant;
  float rttMs = 0.0f;
  // Fraction of packets lost, 0 to 1.
  float loss = 0.0f;
};

struct RTCAggregatedStatsReady {
  RTCAggregatedStats stats;
  // 1 direct, 2 server.
  std::int32_t topology = 0;
};

struct CodecUsageStatsReady {
  std::string codec;
  std::optional<std::string> params;
};

struct IceTransportReconnectStats {
  // 2 when the ICE transport got disconnected, 1 when it came back.
  std::int32_t reconnectState = 0;
};

}  // namespace vadiz::events
