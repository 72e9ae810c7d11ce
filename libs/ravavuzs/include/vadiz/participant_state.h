#pragma once

#include <optional>

#include "vadiz/participant_key.h"
#include "vadiz/room_id.h"

namespace vadiz {

// Everything the call core knows of one participant, as handed to the
// application with each participant update. Plain value, copied freely.
struct ParticipantState {
  ParticipantKeyCommon key;
  // Room the participant is in; -1 means the participant left the rooms.
  std::optional<RoomId> roomId;
};

}  // namespace vadiz
