#pragma once

// The error value the peer-connection API returns: a type, a message and,
// for data-channel and DTLS failures, a detail and an SCTP cause code.
// RTCErrorOr<T> carries either a value or an error. Plain values; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace webrtc {

enum class RTCErrorType {
  NONE,
  UNSUPPORTED_OPERATION,
  UNSUPPORTED_PARAMETER,
  INVALID_PARAMETER,
  INVALID_RANGE,
  SYNTAX_ERROR,
  INVALID_STATE,
  INVALID_MODIFICATION,
  NETWORK_ERROR,
  RESOURCE_EXHAUSTED,
  INTERNAL_ERROR,
  OPERATION_ERROR_WITH_DATA,
};

enum class RTCErrorDetailType {
  NONE,
  DATA_CHANNEL_FAILURE,
  DTLS_FAILURE,
  FINGERPRINT_FAILURE,
  SCTP_FAILURE,
  SDP_SYNTAX_ERROR,
  HARDWARE_ENCODER_NOT_AVAILABLE,
  HARDWARE_ENCODER_ERROR,
};

const char* ToString(RTCErrorType type);
const char* ToString(RTCErrorDetailType type);

class RTCError {
public:
  RTCError() = default;
  explicit RTCError(RTCErrorType type) : m_type(type) {}
  RTCError(RTCErrorType type, std::string message) : m_type(type), m_message(std::move(message)) {}

  static RTCError OK() { return RTCError(); }

  bool ok() const { return m_type == RTCErrorType::NONE; }
  RTCErrorType type() const { return m_type; }
  void set_type(RTCErrorType type) { m_type = type; }
  const char* message() const { return m_message.c_str(); }
  void set_message(std::string message) { m_message = std::move(message); }

  RTCErrorDetailType error_detail() const { return m_detail; }
  void set_error_detail(RTCErrorDetailType detail) { m_detail = detail; }
  std::optional<uint16_t> sctp_cause_code() const { return m_sctpCauseCode; }
  void set_sctp_cause_code(uint16_t code) { m_sctpCauseCode = code; }

private:
  RTCErrorType m_type = RTCErrorType::NONE;
  std::string m_message;
  RTCErrorDetailType m_detail = RTCErrorDetailType::NONE;
  std::optional<uint16_t> m_sctpCauseCode;
};

// Either a value or the error that prevented it. Asking an error for its
// value (or a value for its error) is a programming fault and throws
// std::bad_variant_access rather than reading garbage.
template <class T>
class RTCErrorOr {
public:
  RTCErrorOr(RTCError error) : m_state(std::move(error)) {}  // NOLINT: implicit like the API's
  RTCErrorOr(T value) : m_state(std::move(value)) {}         // NOLINT
  template <class U>
  RTCErrorOr(U&& value)  // NOLINT: converting, e.g. from a derived scoped_refptr
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::decay_t<U>, RTCError> &&
             !std::is_same_v<std::decay_t<U>, RTCErrorOr>)
      : m_state(std::in_place_index<1>, T(std::forward<U>(value))) {}

  bool ok() const { return m_state.index() == 1; }

  const RTCError& error() const {
    static const RTCError kOk;
    return ok() ? kOk : std::get<0>(m_state);
  }
  RTCError MoveError() { return ok() ? RTCError() : std::move(std::get<0>(m_state)); }

  const T& value() const& { return std::get<1>(m_state); }
  T& value() & { return std::get<1>(m_state); }
  T MoveValue() { return std::move(std::get<1>(m_state)); }

private:
  std::variant<RTCError, T> m_state;
};

}  // namespace webrtc
