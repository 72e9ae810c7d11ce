#pragma once

// Where a task was posted from. Our queues do not record it; the type exists
// so that posting code reads as it does against the media stack's API.

#include <source_location>

namespace webrtc {

class Location {
public:
  constexpr Location() = default;

  static Location Current(const std::source_location& where = std::source_location::current()) {
    Location location;
    location.m_file = where.file_name();
    location.m_function = where.function_name();
    location.m_line = static_cast<int>(where.line());
    return location;
  }

  const char* file() const { return m_file; }
  const char* function() const { return m_function; }
  int line() const { return m_line; }

private:
  const char* m_file = "";
  const char* m_function = "";
  int m_line = 0;
};

}  // namespace webrtc
