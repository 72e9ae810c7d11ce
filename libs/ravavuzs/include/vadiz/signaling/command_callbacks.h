#pragma once

// The answer class each command waits for and the callbacks its sender
// hears back through. Kept apart from the send path so that code which only
// hands callbacks on (the conversation state and its owner) needs neither
// futures nor the dispatcher.

#include <functional>

#include "vadiz/signaling/commands.h"
#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {

// The answer record a command waits for; a command without its own answer
// class is answered by a plain Response.
template <class Command>
struct CommandResponse {
  using type = Response;
};
template <>
struct CommandResponse<GetWaitingHallCommand> {
  using type = GetWaitingHallResponse;
};
template <>
struct CommandResponse<GetParticipantListChunk> {
  using type = GetParticipantListChunkResponse;
};
template <>
struct CommandResponse<GetRoomsCommand> {
  using type = GetRoomsResponse;
};
template <>
struct CommandResponse<ChangeMediaSettingsCommand> {
  using type = ChangeMediaSettingsResponse;
};
template <>
struct CommandResponse<ChangeParticipantStateCommand> {
  using type = ChangeParticipantStateResponse;
};
template <>
struct CommandResponse<GetParticipants> {
  using type = GetParticipantsResponse;
};
template <>
struct CommandResponse<UpdateDisplayLayoutCommand> {
  using type = UpdateDisplayLayoutResponse;
};

// What the sender of one command hears back; each may be empty.
template <class Command, class = void>
struct CommandCallbacks {
  using ResponseType = typename CommandResponse<Command>::type;
  // true once the frame is written; false when it could not be serialized or written.
  std::function<void(bool)> onSent;
  std::function<void(const ResponseType&)> onResponse;
  std::function<void(const Error&)> onError;
};

}  // namespace vadiz::signaling
