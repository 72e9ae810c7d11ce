#pragma once

// A signed duration kept in microseconds. Conversions to coarser units round
// to the nearest value, a half rounding up (towards positive infinity):
// 1'500 us is 2 ms, -1'500 us is -1 ms.

#include <compare>
#include <cstdint>
#include <limits>

namespace webrtc {

class TimeDelta {
public:
  constexpr TimeDelta() = default;

  static constexpr TimeDelta Zero() { return TimeDelta(0); }
  static constexpr TimeDelta Micros(int64_t us) { return TimeDelta(us); }
  static constexpr TimeDelta Millis(int64_t ms) { return TimeDelta(ms * 1'000); }
  static constexpr TimeDelta Seconds(int64_t s) { return TimeDelta(s * 1'000'000); }
  static constexpr TimeDelta PlusInfinity() { return TimeDelta(std::numeric_limits<int64_t>::max()); }
  static constexpr TimeDelta MinusInfinity() { return TimeDelta(std::numeric_limits<int64_t>::min()); }

  constexpr int64_t us() const { return m_us; }
  constexpr int64_t ms() const { return roundedDivide(m_us, 1'000); }
  constexpr int64_t seconds() const { return roundedDivide(m_us, 1'000'000); }

  constexpr bool IsZero() const { return m_us == 0; }
  constexpr bool IsFinite() const {
    return m_us != std::numeric_limits<int64_t>::max() && m_us != std::numeric_limits<int64_t>::min();
  }

  constexpr TimeDelta operator+(TimeDelta other) const { return TimeDelta(m_us + other.m_us); }
  constexpr TimeDelta operator-(TimeDelta other) const { return TimeDelta(m_us - other.m_us); }
  constexpr TimeDelta operator-() const { return TimeDelta(-m_us); }
  constexpr auto operator<=>(const TimeDelta&) const = default;

private:
  constexpr explicit TimeDelta(int64_t us) : m_us(us) {}

  // floor((value + divisor / 2) / divisor) without overflow for finite values.
  static constexpr int64_t roundedDivide(int64_t value, int64_t divisor) {
    const int64_t shifted = value / divisor;
    int64_t rest = value % divisor;
    int64_t result = shifted;
    if (rest < 0) {
      rest += divisor;
      --result;
    }
    return rest * 2 >= divisor ? result + 1 : result;
  }

  int64_t m_us = 0;
};

}  // namespace webrtc
