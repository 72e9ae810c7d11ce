#pragma once

// Events about the conversation as a whole (options, mute states, features,
// transcription), raised on the internal queue by the conversation state; the
// application receives them on the external queue.

#include <cstdint>
#include <optional>
#include <string>

#include "vadiz/participant_roles.h"
#include "vadiz/mute_states.h"
#include "vadiz/participant_key.h"
#include "vadiz/room_id.h"

namespace vadiz::events {

struct ConversationOptionsUpdated {
  // 0 none, 1 audience mode, 2 waiting hall.
  std::int32_t joinMode = 0;
  bool requireAuthToJoin = false;
  bool feedbackEnabled = false;
  bool recurring = false;
  bool asrEnabled = false;
};

struct ConversationMuteStatesUpdated {
  MuteStates muteStates;
  std::optional<RoomId> roomId;
};

struct FeatureSetChanged {
  std::string conversationId;
  bool addParticipant = false;
  bool record = false;
  bool movieShare = false;
  bool asr = false;
};

// Which roles may use each feature; both flags false means no role
// restriction is known for that feature.
struct FeatureRolesChanged {
  ParticipantRoles addParticipant;
  ParticipantRoles record;
  ParticipantRoles movieShare;
  ParticipantRoles asr;
};

struct OfflineASRStarted {
  ParticipantKeyCommon initiator;
  std::int64_t movieId = 0;
  std::optional<RoomId> roomId;
};

struct OfflineASRStopped {
  std::optional<RoomId> roomId;
};

struct RealtimeASRStarted {};

struct RealtimeASRStopped {};

}  // namespace vadiz::events
