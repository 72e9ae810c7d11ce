#pragma once

// Events about setting up, joining and ending a call. Raised on the internal
// queue by the SDK implementation and the signaling handlers; the application
// receives them on the external queue.

#include <cstdint>
#include <optional>
#include <string>

#include "vadiz/participant_key.h"

namespace vadiz::events {

struct CallInitSuccess {
  ParticipantKeyCommon selfKey;
  std::string conversationId;
};

struct CallParamsSuccess {
  std::string conversationId;
};

struct CallInitFailure {
  std::string error;
};

struct CallConnected {
  std::string conversationId;
};

struct EndOfCall {
  // The signaling hang-up reason, kept as its one-byte value.
  std::uint8_t reason = 0;
  // Empty on the local hang-up path; the server's explanation otherwise.
  std::optional<std::string> text;
};

struct JoinLinkChanged {
  std::optional<std::string> joinLink;
};

struct AcceptedByOther {
  std::string conversationId;
  bool supportsAddParticipant = false;
};

struct IncomingAccepted {};

struct QRCodeLink {
  std::optional<std::string> link;
};

struct QRCodeLinkFailure {
  std::string message;
};

}  // namespace vadiz::events
