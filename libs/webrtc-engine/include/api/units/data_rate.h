#pragma once

// A bit rate kept in bits per second; the largest value stands for an
// unlimited rate. Plain value; any thread.

#include <compare>
#include <cstdint>
#include <limits>

#include "api/units/time_delta.h"

namespace webrtc {

class DataRate {
public:
  constexpr DataRate() = default;

  static constexpr DataRate Zero() { return DataRate(0); }
  static constexpr DataRate BitsPerSec(int64_t bps) { return DataRate(bps); }
  static constexpr DataRate KilobitsPerSec(int64_t kbps) { return DataRate(kbps * 1'000); }
  static constexpr DataRate Infinity() { return DataRate(std::numeric_limits<int64_t>::max()); }

  constexpr int64_t bps() const { return m_bps; }
  // Rounded to the nearest kilobit, a half rounding up.
  constexpr int64_t kbps() const { return (m_bps + 500) / 1'000; }
  constexpr int64_t bps_or(int64_t fallback) const { return IsFinite() ? m_bps : fallback; }

  constexpr bool IsZero() const { return m_bps == 0; }
  constexpr bool IsFinite() const { return m_bps != std::numeric_limits<int64_t>::max(); }
  constexpr bool IsInfinite() const { return !IsFinite(); }

  constexpr DataRate operator+(DataRate other) const { return DataRate(m_bps + other.m_bps); }
  constexpr DataRate operator-(DataRate other) const { return DataRate(m_bps - other.m_bps); }
  constexpr auto operator<=>(const DataRate&) const = default;

private:
  constexpr explicit DataRate(int64_t bps) : m_bps(bps) {}

  int64_t m_bps = 0;
};

}  // namespace webrtc
