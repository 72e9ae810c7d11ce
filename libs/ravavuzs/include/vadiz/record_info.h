#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vadiz {

// A recording or live stream of the call as the server announced it. Plain
// value, copied freely.
struct RecordInfo {
  std::optional<std::string> externalOwnerId;
  std::optional<std::string> externalMovieId;
  // Time since the record started, in milliseconds.
  std::int64_t elapsedMs = 0;
  // 1 for a recording, 0 for a live stream.
  std::int32_t isRecord = 1;
  std::optional<std::string> name;

  friend bool operator==(const RecordInfo&, const RecordInfo&) = default;
};

}  // namespace vadiz
