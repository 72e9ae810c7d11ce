#pragma once

// Where a task was posted from. Our queues do not record it; the type exists
// so that posting code reads as it does against the media stack's API.

namespace webrtc {

class Location {
public:
  constexpr Location() = default;

  // The builtins work in both gcc and clang (clang 14 with libstdc++ 12 has
  // no std::source_location).
  static Location Current(const char* file = __builtin_FILE(), const char* function = __builtin_FUNCTION(),
                          int line = __builtin_LINE()) {
    Location location;
    location.m_file = file;
    location.m_function = function;
    location.m_line = line;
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
