#pragma once

#include <cstdint>

namespace vadiz {

// Playback state of a shared movie. Plain value, copied freely.
struct MovieState {
  double gain = 1.0;
  std::int32_t offset = 0;
  bool pause = false;
  bool mute = false;

  friend bool operator==(const MovieState&, const MovieState&) = default;
};

}  // namespace vadiz
