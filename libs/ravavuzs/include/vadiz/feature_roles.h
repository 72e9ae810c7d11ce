#pragma once

#include <optional>

#include "vadiz/participant_roles.h"

namespace vadiz {

// Which roles may use each of the call's restricted features; an absent entry
// means the feature is not restricted by role. Plain value, copied freely.
struct FeatureRoles {
  std::optional<ParticipantRoles> addParticipant;
  std::optional<ParticipantRoles> record;
  std::optional<ParticipantRoles> movieShare;
  std::optional<ParticipantRoles> asr;

  friend bool operator==(const FeatureRoles&, const FeatureRoles&) = default;
};

}  // namespace vadiz
