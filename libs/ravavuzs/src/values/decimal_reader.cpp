#include "decimal_reader.h"

#include <limits>

namespace vadiz::values {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<DecimalPrefix> readDecimalPrefix(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos])) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const std::size_t firstDigit = pos;
    // Accumulate the magnitude unsigned so that INT64_MIN fits.
    constexpr std::uint64_t kMaxPositive = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    const std::uint64_t limit = negative ? kMaxPositive + 1 : kMaxPositive;
    std::uint64_t magnitude = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        const auto digit = static_cast<std::uint64_t>(text[pos] - '0');
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
        ++pos;
    }
    if (pos == firstDigit) return std::nullopt;
    DecimalPrefix result;
    result.consumed = pos;
    result.value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return result;
}

std::optional<std::int64_t> readWholeDecimal(std::string_view text) {
    const auto prefix = readDecimalPrefix(text);
    if (!prefix || prefix->consumed != text.size()) return std::nullopt;
    return prefix->value;
}

}  // namespace vadiz::values
