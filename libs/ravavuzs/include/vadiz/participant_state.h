#pragma once

// Everything the call core tells the application of one participant, built
// by the conversation state from its record of the participant and handed
// out with ParticipantUpdated and ParticipantUpdateBatch. Plain value, copied
// freely; any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vadiz/mute_states.h"
#include "vadiz/participant_key.h"
#include "vadiz/participant_roles.h"
#include "vadiz/room_id.h"
#include "vadiz/stream_key.h"

namespace vadiz {

struct ParticipantState {
    // One movie the participant shares: its source (the signaling movie
    // source byte) and its key in the client's key form.
    struct MovieEntry {
        std::uint8_t source = 0;
        MovieKeyCommon movieKey;

        friend bool operator==(const MovieEntry&, const MovieEntry&) = default;
        // By source, then by the key's alternative, then by its value.
        friend bool operator<(const MovieEntry& a, const MovieEntry& b);
    };

    ParticipantKeyCommon key;
    // 0 stalled, 1 bad, 2 good.
    std::uint8_t networkStatus = 2;
    // The signaling call state: 1 called, 2 accepted, 3 rejected, 4 hung up.
    std::uint8_t state = 1;
    bool networkGood = true;
    std::optional<ParticipantRoles> roles;
    MuteStates muteStates;
    // One flag per media type 1..5 (audio, video, screen sharing, movie
    // sharing, audio sharing).
    std::array<bool, 5> unmuteOptions{};
    std::array<bool, 5> mediaAllowed{};
    RoomId roomId = kMainRoomId;
    bool inRoom = false;
    bool drawAttention = false;
    bool restricted = false;
    bool audioEnabled = false;
    bool videoEnabled = false;
    bool screenSharingEnabled = false;
    bool audioSharingEnabled = false;
    bool handRaised = false;
    bool animojiEnabled = false;
    bool talking = false;
    // Kept sorted; equality checks that it is.
    std::vector<MovieEntry> movieKeys;
    ParticipantKeyCommon decorativeKey;

    friend bool operator==(const ParticipantState& a, const ParticipantState& b);
};

}  // namespace vadiz
