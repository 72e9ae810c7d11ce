#pragma once

#include <boost/assert/source_location.hpp>
#include <fmt/format.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace std_utils {

// What a failed check records. Handlers receive it by const reference and
// must not keep it beyond the call.
struct AssertInfo {
  const char* expression = "false";
  boost::source_location location;
  const char* message = nullptr;
  std::optional<std::string> callStack;
};

std::ostream& operator<<(std::ostream& os, const AssertInfo& info);

// The report text, as written by operator<<.
std::string toString(const AssertInfo& info);

}  // namespace std_utils

template <>
struct fmt::formatter<std_utils::AssertInfo, char, void> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const std_utils::AssertInfo& info, FormatContext& ctx) const -> decltype(ctx.out()) {
    const std::string text = std_utils::toString(info);
    return fmt::formatter<std::string_view>::format(std::string_view(text), ctx);
  }
};
