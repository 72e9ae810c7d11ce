#pragma once

// Events about the participants of a call, raised on the internal queue by
// the conversation state; the application receives them on the external
// queue.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/mute_states.h"
#include "vadiz/participant_key.h"
#include "vadiz/participant_state.h"
#include "vadiz/room_id.h"

namespace vadiz::events {

struct ParticipantUpdated {
  ParticipantState state;
};

// Many participants changed at once; in the order the conversation state
// visited them.
struct ParticipantUpdateBatch {
  std::vector<ParticipantUpdated> updates;
};

struct ReactionsReceived {
  struct Reaction {
    ParticipantKeyCommon participant;
    std::string key;
    std::int64_t times = 0;
  };

  std::vector<Reaction> reactions;
  std::optional<RoomId> roomId;
};

struct MediaAllowed {
  // Audio, video, screen sharing, movie sharing, audio sharing.
  std::array<bool, 5> media{};
  ParticipantKeyCommon initiator;
  bool requested = false;
  bool byMuteAll = false;
  std::optional<RoomId> roomId;
};

struct MediaDisabled {
  MuteStates muteStates;
  std::optional<ParticipantKeyCommon> initiator;
  bool byMuteAll = false;
  std::optional<RoomId> roomId;
};

struct HandLowered {
  std::string conversationId;
};

struct ParticipantPinned {
  ParticipantKeyCommon participant;
  bool unpin = false;
  // Set when the change came from the server rather than from this client.
  bool external = false;
  RoomId roomId = kMainRoomId;
};

struct ParticipantLeft {
  ParticipantKeyCommon participant;
  // The signaling hang-up reason of the leave, as its one-byte value.
  std::uint8_t reason = 0;
};

struct SpeakerChanged {
  ParticipantKeyCommon participant;
};

struct ChatMessage {
  ParticipantKeyCommon sender;
  std::string text;
  bool direct = false;
};

struct ChatRoomUpdated {
  std::int32_t totalCount = 0;
};

struct ParticipantAnimojiUpdated {
  ParticipantKeyCommon participant;
};

struct AnimojiProcessingFailed {};

}  // namespace vadiz::events
