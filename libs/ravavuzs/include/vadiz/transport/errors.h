#pragma once

// Why the call core ended a call by itself: a failure of the signaling server
// connection or of the media network. The hang-up path turns it into the
// end-of-call reason text of the call-finish metrics record; the text never
// goes over signaling. Plain values; any thread.

#include <cstdint>
#include <string>
#include <variant>

namespace vadiz::transport::errors {

namespace server {
// Failures attributed to the signaling server connection.
enum class Ws : std::int32_t { Timeout = 0, ObsoleteClient = 1, ConversationEnded = 2 };
}  // namespace server

namespace network {
// Failures of the media network.
enum class Rtc : std::int32_t { ConnectionTimeout = 0 };
}  // namespace network

// std::monostate: no transport error (a normal end, or one that is not a
// transport failure).
using TransportError = std::variant<std::monostate, server::Ws, network::Rtc>;

// "server:ws:102:obsolete-client", "network:rtc:1:RTC connection failed with
// timeout", or the empty text for no error. A value outside the table is
// reported and gives the empty text.
std::string toReasonText(const TransportError& error);

}  // namespace vadiz::transport::errors
