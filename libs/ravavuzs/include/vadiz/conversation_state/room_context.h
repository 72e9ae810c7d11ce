#pragma once

// One session room as the conversation state knows it. Owned by the
// ConversationState's room table; under the SDK state's lock.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include "vadiz/participant_key.h"
#include "vadiz/signaling/records.h"

namespace vadiz {

struct RoomContext {
    std::string name;
    // When the room times out, in milliseconds of the local clock.
    std::optional<std::int64_t> timeoutMs;
    std::unordered_set<ParticipantKeyInternal> participants;
    std::optional<signaling::ConversationRecordInfo> recordInfo;
    // Local steady clock minus server time when the recording's start was
    // applied, in nanoseconds.
    std::optional<std::int64_t> recordClockOffset;
    std::optional<signaling::AsrInfo> asrInfo;
    signaling::MuteStates muteStates;
    bool active = false;
};

}  // namespace vadiz
