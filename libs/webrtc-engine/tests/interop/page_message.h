#pragma once

// One JSON message from the interop page: its "type" and its whole text, with
// readers for top-level fields and a builder for messages to the page. Plain
// value; any thread.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace interop {

struct PageMessage {
  // Values of the top-level fields a message to the page can carry.
  using Field = std::variant<std::string, std::int64_t, bool>;

  // Text that is not a JSON object gets the type "invalid-json".
  static PageMessage Parse(std::string text);
  // {"type": type, name: value, ...}, strings escaped.
  static std::string Make(std::string_view type,
                          std::initializer_list<std::pair<const char*, Field>> fields = {});

  // A string field, or "" when absent or not a string.
  std::string str(const char* name) const;
  // A numeric field, or `fallback` when absent or not a number.
  double num(const char* name, double fallback = -1) const;
  bool has(const char* name) const;

  std::string type;
  std::string text;
};

}  // namespace interop
