#pragma once

// The direction of an RTP m-section as SDP states it (sendrecv, sendonly,
// recvonly, inactive), plus the stopped state of a transceiver. Plain
// enumeration; any thread.

namespace webrtc {

enum class RtpTransceiverDirection {
  kSendRecv,
  kSendOnly,
  kRecvOnly,
  kInactive,
  kStopped,
};

inline const char* RtpTransceiverDirectionToString(RtpTransceiverDirection direction) {
  switch (direction) {
    case RtpTransceiverDirection::kSendRecv:
      return "sendrecv";
    case RtpTransceiverDirection::kSendOnly:
      return "sendonly";
    case RtpTransceiverDirection::kRecvOnly:
      return "recvonly";
    case RtpTransceiverDirection::kInactive:
      return "inactive";
    case RtpTransceiverDirection::kStopped:
      return "stopped";
  }
  return "";
}

}  // namespace webrtc
