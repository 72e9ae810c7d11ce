#pragma once

// How H.264 is cut into RTP packets (RFC 6184): mode 1 allows fragmenting
// a NAL unit over packets, mode 0 sends one NAL unit per packet.

namespace webrtc {

enum class H264PacketizationMode {
  NonInterleaved = 0,  // packetization-mode=1
  SingleNalUnit,       // packetization-mode=0
};

}  // namespace webrtc
