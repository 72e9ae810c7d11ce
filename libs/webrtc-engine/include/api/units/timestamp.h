#pragma once

// A point in time in microseconds on some clock (the statistics clock, for
// one). The largest and smallest values stand for the infinities; a
// difference with an infinite end is itself infinite, never an overflow.
// Plain value; any thread.

#include <compare>
#include <cstdint>
#include <limits>

#include "api/units/time_delta.h"

namespace webrtc {

class Timestamp {
public:
  constexpr Timestamp() = default;

  static constexpr Timestamp Micros(int64_t us) { return Timestamp(us); }
  static constexpr Timestamp Millis(int64_t ms) { return Timestamp(ms * 1'000); }
  static constexpr Timestamp Seconds(int64_t s) { return Timestamp(s * 1'000'000); }
  static constexpr Timestamp Zero() { return Timestamp(0); }
  static constexpr Timestamp PlusInfinity() { return Timestamp(kPlusInf); }
  static constexpr Timestamp MinusInfinity() { return Timestamp(kMinusInf); }

  constexpr int64_t us() const { return m_us; }
  constexpr int64_t ms() const { return TimeDelta::Micros(m_us).ms(); }
  constexpr int64_t seconds() const { return TimeDelta::Micros(m_us).seconds(); }

  constexpr bool IsPlusInfinity() const { return m_us == kPlusInf; }
  constexpr bool IsMinusInfinity() const { return m_us == kMinusInf; }
  constexpr bool IsInfinite() const { return IsPlusInfinity() || IsMinusInfinity(); }
  constexpr bool IsFinite() const { return !IsInfinite(); }

  // Infinite when either end is (+inf - x = +inf, x - +inf = -inf); saturates
  // instead of overflowing for far-apart finite values.
  constexpr TimeDelta operator-(Timestamp other) const {
    if (IsPlusInfinity() || other.IsMinusInfinity()) return TimeDelta::PlusInfinity();
    if (IsMinusInfinity() || other.IsPlusInfinity()) return TimeDelta::MinusInfinity();
    int64_t result = 0;
    if (__builtin_sub_overflow(m_us, other.m_us, &result)) {
      return m_us > other.m_us ? TimeDelta::PlusInfinity() : TimeDelta::MinusInfinity();
    }
    return TimeDelta::Micros(result);
  }
  constexpr Timestamp operator+(TimeDelta delta) const {
    if (IsInfinite()) return *this;
    if (!delta.IsFinite()) return delta > TimeDelta::Zero() ? PlusInfinity() : MinusInfinity();
    int64_t result = 0;
    if (__builtin_add_overflow(m_us, delta.us(), &result)) {
      return delta > TimeDelta::Zero() ? PlusInfinity() : MinusInfinity();
    }
    return Timestamp(result);
  }
  constexpr Timestamp operator-(TimeDelta delta) const { return *this + (-delta); }
  constexpr auto operator<=>(const Timestamp&) const = default;

private:
  static constexpr int64_t kPlusInf = std::numeric_limits<int64_t>::max();
  static constexpr int64_t kMinusInf = std::numeric_limits<int64_t>::min();

  constexpr explicit Timestamp(int64_t us) : m_us(us) {}

  int64_t m_us = 0;
};

}  // namespace webrtc
