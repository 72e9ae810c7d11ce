#pragma once

// Keys in the client's key form. The client is configured for one form of
// participant key (0 internal, 1 external, 2 Orbo); every key that leaves the
// call core is built here in that form. Pure functions; any thread.

#include <cstdint>

#include "vadiz/participant_key.h"
#include "vadiz/signaling/records.h"
#include "vadiz/stream_key.h"

namespace vadiz {

inline constexpr std::uint8_t kKeyModeInternal = 0;
inline constexpr std::uint8_t kKeyModeExternal = 1;
inline constexpr std::uint8_t kKeyModeOrbo = 2;

// The participant's key in `mode`; UNKNOWN for a mode outside 0..2.
ParticipantKeyCommon makeParticipantKeyCommon(std::uint8_t mode, const signaling::Participant& participant);

// A stream key in `mode` from a participant key and an optional movie key of
// that mode; a key of another mode is reported and replaced by an empty one.
// UNKNOWN for a mode outside 0..2.
VideoStreamKeyCommon getVideoStreamKey(std::uint8_t mode, const ParticipantKeyCommon& participantKey,
                                       VideoSourceType source, const MovieKeyCommon& movieKey = {});

}  // namespace vadiz
