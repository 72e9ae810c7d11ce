#pragma once

// The relative priority of a data channel or an RTP encoding (W3C
// RTCPriorityType). Plain enumeration; any thread.

namespace webrtc {

enum class Priority {
  kVeryLow,
  kLow,
  kMedium,
  kHigh,
};

}  // namespace webrtc
