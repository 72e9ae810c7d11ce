#pragma once

#include <cstdint>

namespace vadiz {

// Session room of a call: 0 is the main room, -1 means no room.
using RoomId = std::int64_t;

inline constexpr RoomId kMainRoomId = 0;
inline constexpr RoomId kNoRoomId = -1;

}  // namespace vadiz
