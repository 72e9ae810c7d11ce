#pragma once

// Events about the session rooms of a call, raised on the internal queue by
// the conversation state; the application receives them on the external
// queue.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/room_id.h"

namespace vadiz::events {

struct RoomsUpdated {
  struct Room {
    RoomId roomId = kNoRoomId;
    std::string name;
    std::optional<std::int64_t> timeoutMs;
  };

  std::vector<Room> rooms;
};

struct RoomsActivated {
  std::vector<RoomId> roomIds;
};

struct RoomsDeactivated {
  std::vector<RoomId> roomIds;
};

struct RoomsDeleted {
  std::vector<RoomId> roomIds;
};

struct RoomsTimedout {
  std::vector<RoomId> roomIds;
};

}  // namespace vadiz::events
