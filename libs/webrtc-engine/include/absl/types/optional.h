#pragma once

// The media stack's optional type is the standard one.

#include <optional>

namespace absl {
using std::make_optional;
using std::nullopt;
using std::optional;
}  // namespace absl
