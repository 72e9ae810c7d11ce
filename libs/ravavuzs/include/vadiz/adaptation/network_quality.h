#pragma once

#include <cstdint>
#include <string_view>

namespace vadiz::adaptation {

// How well the outbound network path carries the camera video, worst first.
enum class NetworkQuality : std::int32_t { WORST = 0, BAD = 1, INTERMEDIATE = 2, GOOD = 3 };

// "WORST", "BAD", "INTERMEDIATE", "GOOD"; empty for any other value.
constexpr std::string_view toString(NetworkQuality quality) {
  switch (quality) {
    case NetworkQuality::WORST:
      return "WORST";
    case NetworkQuality::BAD:
      return "BAD";
    case NetworkQuality::INTERMEDIATE:
      return "INTERMEDIATE";
    case NetworkQuality::GOOD:
      return "GOOD";
  }
  return {};
}

}  // namespace vadiz::adaptation
