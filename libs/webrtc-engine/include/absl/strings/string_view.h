#pragma once

// The media stack's text-view type is the standard one.

#include <string_view>

namespace absl {
using string_view = std::string_view;
}  // namespace absl
