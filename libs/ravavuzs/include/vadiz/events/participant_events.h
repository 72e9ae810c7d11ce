#pragma once

// Events about the participants of a call, raised on the internal queue by
// the conversation state; the application receives them on the external
// queue.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "vadiz/media_flags.h"
#include "vadiz/mute_states.h"
#include "vadiz/participant_key.h"
#include "vadiz/participant_state.h"
#include "vadiz/room_id.h"

namespace vadiz::events {

struct ParticipantUpdated {
  ParticipantState state;
};

// Many participants changed at once; in the order the conversation state
// visited them (which the application must not rely on).
struct ParticipantUpdateBatch {
  std::vector<ParticipantState> states;

  void reserve(std::size_t count) { states.reserve(count); }
  void append(ParticipantState state) { states.push_back(std::move(state)); }
  bool empty() const { return states.empty(); }
  std::size_t size() const { return states.size(); }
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
  // The media the local user may (or, when requested, is asked to) switch on.
  MediaFlags media;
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
