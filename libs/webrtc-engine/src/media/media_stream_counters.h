#pragma once

// What one sent or received RTP stream has done so far, as plain values for
// the statistics report. Filled by the senders and receivers of a peer
// connection's media side; a snapshot, copied out on the signaling thread.

#include <cstdint>
#include <string>

namespace webrtc_engine {

struct MediaStreamCounters {
  uint32_t ssrc = 0;
  std::string kind;  // "audio" or "video"
  bool outbound = false;
  std::string trackId;
  std::string mid;
  std::string codecMimeType;  // "video/VP8", "audio/opus"
  int payloadType = -1;

  uint64_t framesEncoded = 0;
  uint64_t framesDecoded = 0;
  uint64_t keyFramesEncoded = 0;
  uint64_t keyFramesDecoded = 0;
  int frameWidth = 0;
  int frameHeight = 0;
  double framesPerSecond = 0;
  std::string encoderImplementation;
  std::string decoderImplementation;

  // Feedback the stream got (outbound) or sent (inbound), when known.
  uint64_t firCount = 0;
  uint64_t pliCount = 0;
  uint64_t nackCount = 0;

  // Payload bytes and RTP packets through the stream.
  uint64_t bytes = 0;
  uint64_t packets = 0;
};

}  // namespace webrtc_engine
