// Taking one participant out of the model, as a remove command, a hang-up or
// a departure from the waiting hall asks.

#include <spdlog/spdlog.h>

#include "room_helpers.h"
#include "vadiz/conversation_state.h"

namespace vadiz {

void ConversationState::removeParticipant(const ParticipantKeyInternal& key, signaling::HangupReason reason) {
    const auto found = m_participants.find(key);
    if (found == m_participants.end()) {
        spdlog::error("Trying to remove a non-existing {}", key);
        return;
    }
    const RoomId roomId = found->second.roomId;
    if (rooms_detail::isSessionRoom(roomId)) {
        spdlog::info("Keep disconnected participant with key {}, assigned to room {}", key, roomId);
        m_offlineRoomAssignments[key] = roomId;
    }
    const std::vector<VideoStreamKeyInternal> movies = getMovieKeys(found->second);
    // The local participant is refused (and reported) by the erase itself.
    eraseParticipant(found, reason);
    for (const auto& movie : movies) {
        removeMovie(movie);
    }
}

}  // namespace vadiz
