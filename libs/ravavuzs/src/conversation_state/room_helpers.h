#pragma once

// Small helpers shared by the room, membership and waiting-hall handlers of
// the conversation state. Internal to this folder.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "vadiz/participant_key.h"
#include "vadiz/room_id.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/records.h"
#include "vadiz/stream_key.h"

namespace vadiz::rooms_detail {

// Creator or admin; a participant without a role list is neither.
inline bool isAdmin(const signaling::Participant& participant) {
    if (!participant.roles) {
        return false;
    }
    for (const auto role : *participant.roles) {
        if (role == signaling::ParticipantRole::CREATOR || role == signaling::ParticipantRole::ADMIN) {
            return true;
        }
    }
    return false;
}

// A session room that has a context of its own: neither the main room nor
// the "somewhere untracked" marker.
inline bool isSessionRoom(RoomId roomId) { return roomId != kMainRoomId && roomId != kNoRoomId; }

// "'{}' notification" with the wire name.
inline std::string notificationContext(const signaling::Notification& notification) {
    return fmt::format("'{}' notification", notification.notification);
}

// "'{}' response (seq: {})" with the wire name and the sequence or "null".
inline std::string responseContext(const signaling::Response& response) {
    return fmt::format("'{}' response (seq: {})", response.response,
                       response.sequence ? std::to_string(*response.sequence) : std::string("null"));
}

// a - b without overflow: server values are not trusted to stay in range.
inline std::int64_t saturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    return result;
}

inline std::int64_t saturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                                  : std::numeric_limits<std::int64_t>::max();
    }
    return result;
}

// The key a participant wire token names; the empty key when it does not
// parse (the membership lists log empty keys themselves).
inline ParticipantKeyInternal keyOfToken(const std::string& token) {
    return parseParticipantKeyInternal(token).value_or(ParticipantKeyInternal{});
}

// The stream key of a shared movie; none when the initiator does not parse
// or the source is neither a movie nor a stream.
inline std::optional<VideoStreamKeyInternal> movieKeyOf(const signaling::MovieShareInfo& info) {
    const auto initiator = parseParticipantKeyInternal(info.initiatorId);
    if (!initiator) {
        return std::nullopt;
    }
    switch (info.source) {
        case signaling::MovieSource::MOVIE:
            return VideoStreamKeyInternal(VideoSourceType::MOVIE, *initiator, MovieKeyInternal{info.movieId});
        case signaling::MovieSource::STREAM:
            return VideoStreamKeyInternal(VideoSourceType::STREAM, *initiator, MovieKeyInternal{info.movieId});
        case signaling::MovieSource::UNKNOWN:
            break;
    }
    return std::nullopt;
}

}  // namespace vadiz::rooms_detail
