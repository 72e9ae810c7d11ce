#pragma once

// One shared movie or live stream as the conversation state knows it: the
// share info last applied, the playback state and its room. Owned by the
// ConversationState's movie table; under the SDK state's lock. A record with
// an empty initiator is a placeholder kept until the share info arrives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/room_id.h"
#include "vadiz/signaling/records.h"
#include "vadiz/stream_key.h"

namespace vadiz {

class ConversationState;

struct MovieRecord {
    ConversationState* conversation = nullptr;
    VideoStreamKeyCommon streamKey;
    std::int64_t movieId = 0;
    std::optional<std::string> externalMovieId;
    std::string initiatorId;
    std::string title;
    signaling::MovieSource source{};
    std::optional<std::int32_t> duration;
    std::optional<std::vector<signaling::MovieThumbnail>> thumbnails;
    std::optional<double> gain;
    std::optional<bool> pause;
    std::optional<std::int32_t> offset;
    std::optional<bool> mute;
    std::optional<RoomId> roomId;

    bool isPlaceholder() const { return initiatorId.empty(); }
};

}  // namespace vadiz
