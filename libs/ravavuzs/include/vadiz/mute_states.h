#pragma once

#include <cstdint>
#include <optional>

namespace vadiz {

// How one kind of media is muted by the conversation or an administrator.
enum class MuteState : std::uint8_t {
  UNKNOWN = 0,
  UNMUTE = 1,
  MUTE = 2,
  MUTE_PERMANENT = 3,
};

// Mute states that apply in one room, one optional state per media kind; an
// absent state leaves that media as it is. Plain value, copied freely.
struct MuteStates {
  std::optional<MuteState> audio;
  std::optional<MuteState> video;
  std::optional<MuteState> screenSharing;
  std::optional<MuteState> movieSharing;
  std::optional<MuteState> audioSharing;

  friend bool operator==(const MuteStates&, const MuteStates&) = default;
};

}  // namespace vadiz
