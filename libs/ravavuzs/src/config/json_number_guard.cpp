#include "json_number_guard.h"

#include <cstddef>

namespace vadiz::config {

namespace {

// Within these bounds every mantissa fits 64 bits and every decimal exponent
// stays inside RapidJSON's cached powers (10^-348 .. 10^340).
constexpr std::size_t kMaxFractionalDigits = 19;
constexpr std::size_t kMaxIntegerDigits = 20;
constexpr long kMaxExponent = 300;
// A zero mantissa is only safe on RapidJSON's fast path (|power| <= 22).
constexpr long kMaxZeroPower = 22;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

long absolute(long value) {
    return value < 0 ? -value : value;
}

}  // namespace

bool containsRiskyJsonNumber(std::string_view text) {
    bool inString = false;
    bool escaped = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            ++i;
            continue;
        }
        if (c != '-' && !isDigit(c)) {
            ++i;
            continue;
        }
        if (c == '-') {
            ++i;
        }

        std::size_t digits = 0;
        long fractionDigits = 0;
        bool inFraction = false;
        bool nonZero = false;
        while (i < text.size() && (isDigit(text[i]) || text[i] == '.')) {
            if (text[i] == '.') {
                inFraction = true;
            } else {
                ++digits;
                nonZero = nonZero || text[i] != '0';
                if (inFraction) {
                    ++fractionDigits;
                }
            }
            ++i;
        }
        bool integer = !inFraction;
        long exponent = 0;
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            integer = false;
            ++i;
            bool negative = false;
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
                negative = text[i] == '-';
                ++i;
            }
            while (i < text.size() && isDigit(text[i])) {
                if (exponent <= kMaxExponent * 10) {
                    exponent = exponent * 10 + (text[i] - '0');
                }
                ++i;
            }
            if (negative) {
                exponent = -exponent;
            }
        }

        if (digits > (integer ? kMaxIntegerDigits : kMaxFractionalDigits) || absolute(exponent) > kMaxExponent ||
            (!nonZero && absolute(exponent - fractionDigits) > kMaxZeroPower)) {
            return true;
        }
    }
    return false;
}

}  // namespace vadiz::config
