#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vadiz {

// A movie shared in the call (watch-together) as the server announced it.
// Plain value, copied freely.
struct MovieInfo {
  struct Thumbnail {
    std::string url;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const Thumbnail&, const Thumbnail&) = default;
  };

  std::string title;
  std::optional<std::vector<Thumbnail>> thumbnails;
  // Where the movie comes from, as the signaling source value.
  std::uint8_t source = 0;
  std::optional<std::int32_t> duration;

  friend bool operator==(const MovieInfo&, const MovieInfo&) = default;
};

}  // namespace vadiz
