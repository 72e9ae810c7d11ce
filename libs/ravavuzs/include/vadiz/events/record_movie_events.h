#pragma once

// Events about recordings, live streams and shared movies, raised on the
// internal queue by the conversation state and the SDK implementation; the
// application receives them on the external queue.

#include <cstdint>
#include <optional>
#include <string>

#include "vadiz/movie_info.h"
#include "vadiz/movie_state.h"
#include "vadiz/participant_key.h"
#include "vadiz/record_info.h"
#include "vadiz/room_id.h"
#include "vadiz/stream_key.h"

namespace vadiz::events {

struct RecordStarted {
  RecordInfo info;
  std::optional<RoomId> roomId;
};

struct RecordStopped {
  std::int64_t movieId = 0;
  std::optional<ParticipantKeyCommon> stoppedBy;
  std::optional<RoomId> roomId;
};

// Handed to the failure callback of the record commands; it has a signal but
// is never raised through the dispatcher.
struct RecordControlFailure {
  std::string message;
};

struct MovieInfoUpdated {
  VideoStreamKeyCommon streamKey;
  MovieInfo info;
  std::optional<RoomId> roomId;
};

struct MovieStateUpdated {
  VideoStreamKeyCommon streamKey;
  MovieState state;
  std::optional<RoomId> roomId;
};

struct MovieStopped {
  VideoStreamKeyCommon streamKey;
  std::optional<RoomId> roomId;
};

}  // namespace vadiz::events
