#pragma once

// Decimal number readers shared by the token and key parsers. Wire input never
// throws here: every failure is an absent result.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vadiz::values {

struct DecimalPrefix {
    std::int64_t value = 0;
    std::size_t consumed = 0;  // characters read, white space and sign included
};

// Optional leading white space, an optional sign, then at least one digit,
// stopping at the first non-digit. Absent when no digit follows or the value
// is outside the signed 64-bit range.
std::optional<DecimalPrefix> readDecimalPrefix(std::string_view text);

// The same, but the number must end exactly at the end of the text.
std::optional<std::int64_t> readWholeDecimal(std::string_view text);

}  // namespace vadiz::values
