#pragma once

#include <cstdint>
#include <string>

namespace vadiz::common {

// Which queue a call-core callback runs on. The numbers are relied on by range
// checks and by the text table.
enum class TaskThread : std::uint8_t {
  IMMEDIATE = 0,  // at once, on the calling thread
  INTERNAL = 1,   // the common executor's internal queue
  EXTERNAL = 2,   // the common executor's external queue (application callbacks)
};

// "immediate", "internal" or "external"; any other value is reported and
// yields an empty text.
std::string toString(TaskThread thread);

}  // namespace vadiz::common
