#pragma once

// The conversation state's record of one participant: what the server last
// said of it, plus what the call core works out itself (link quality,
// speaking, room membership). Owned by the ConversationState's participant
// table; read and written only under the SDK state's lock.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <variant>
#include <vector>

#include "vadiz/room_id.h"
#include "vadiz/signaling/records.h"

namespace vadiz {

class ConversationState;

struct ParticipantRecord {
    // Link quality: a score from the media server, or the samples measured on
    // a direct link.
    struct DirectSamples {
        float localRtt = 0;
        float localLoss = 0;
        float remoteRtt = 0;
        float remoteLoss = 0;

        friend bool operator==(const DirectSamples&, const DirectSamples&) = default;
    };
    using NetworkQuality = std::variant<std::int32_t, DirectSamples>;

    enum NetworkStatus : std::uint8_t { STALLED = 0, BAD = 1, GOOD = 2 };

    // What applies while the participant sits in one session room.
    struct RoomOverride {
        std::optional<signaling::MuteStates> muteStates;
        std::optional<std::vector<signaling::MediaType>> unmuteOptions;

        friend bool operator==(const RoomOverride&, const RoomOverride&) = default;
    };

    ConversationState* conversation = nullptr;
    signaling::Participant participant;
    NetworkQuality networkQuality{std::int32_t{100}};
    std::uint8_t networkStatus = GOOD;
    std::uint8_t speaking = 0;
    RoomId roomId = kMainRoomId;
    bool inRoom = false;
    std::unordered_map<RoomId, RoomOverride> roomOverrides;
};

// {"id" or 0, "idType" or USER, "deviceIdx" or 0}.
ParticipantKeyInternal participantKeyOf(const signaling::Participant& participant);

// A media setting counts as on only when present and true.
inline bool isOn(const std::optional<bool>& setting) { return setting.value_or(false); }

}  // namespace vadiz
