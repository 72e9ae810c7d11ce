#include "api/rtc_error.h"

namespace webrtc {

const char* ToString(RTCErrorType type) {
  switch (type) {
    case RTCErrorType::NONE: return "NONE";
    case RTCErrorType::UNSUPPORTED_OPERATION: return "UNSUPPORTED_OPERATION";
    case RTCErrorType::UNSUPPORTED_PARAMETER: return "UNSUPPORTED_PARAMETER";
    case RTCErrorType::INVALID_PARAMETER: return "INVALID_PARAMETER";
    case RTCErrorType::INVALID_RANGE: return "INVALID_RANGE";
    case RTCErrorType::SYNTAX_ERROR: return "SYNTAX_ERROR";
    case RTCErrorType::INVALID_STATE: return "INVALID_STATE";
    case RTCErrorType::INVALID_MODIFICATION: return "INVALID_MODIFICATION";
    case RTCErrorType::NETWORK_ERROR: return "NETWORK_ERROR";
    case RTCErrorType::RESOURCE_EXHAUSTED: return "RESOURCE_EXHAUSTED";
    case RTCErrorType::INTERNAL_ERROR: return "INTERNAL_ERROR";
    case RTCErrorType::OPERATION_ERROR_WITH_DATA: return "OPERATION_ERROR_WITH_DATA";
  }
  return "UNKNOWN";
}

const char* ToString(RTCErrorDetailType type) {
  switch (type) {
    case RTCErrorDetailType::NONE: return "NONE";
    case RTCErrorDetailType::DATA_CHANNEL_FAILURE: return "DATA_CHANNEL_FAILURE";
    case RTCErrorDetailType::DTLS_FAILURE: return "DTLS_FAILURE";
    case RTCErrorDetailType::FINGERPRINT_FAILURE: return "FINGERPRINT_FAILURE";
    case RTCErrorDetailType::SCTP_FAILURE: return "SCTP_FAILURE";
    case RTCErrorDetailType::SDP_SYNTAX_ERROR: return "SDP_SYNTAX_ERROR";
    case RTCErrorDetailType::HARDWARE_ENCODER_NOT_AVAILABLE: return "HARDWARE_ENCODER_NOT_AVAILABLE";
    case RTCErrorDetailType::HARDWARE_ENCODER_ERROR: return "HARDWARE_ENCODER_ERROR";
  }
  return "UNKNOWN";
}

}  // namespace webrtc
