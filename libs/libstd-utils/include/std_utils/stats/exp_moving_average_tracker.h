#pragma once

// Exponential moving average: each new sample enters with weight w, the
// previous average keeps 1 - w; the first sample is taken as it is. Not
// synchronised: one owner, one thread at a time.

#include <cstdint>
#include <optional>

#include "std_utils/library_assertion.h"

namespace std_utils {

template <class X>
class ExpMovingAverageTracker {
public:
  explicit ExpMovingAverageTracker(X w) {
    LIB_ASSERT_MSG((w >= X{0}) && (w <= X{1}), "Weight should be in a range (0,1)");
    // A weight outside [0, 1] (or NaN) is taken as the nearest bound.
    if (!(w >= X{0})) w = X{0};
    if (w > X{1}) w = X{1};
    m_w = w;
    m_complement = X{1} - w;
  }

  void add(X sample) {
    m_average = m_count == 0 ? sample : m_complement * m_average + m_w * sample;
    ++m_count;
  }

  // Absent until the first sample.
  std::optional<X> average() const { return m_count > 0 ? std::optional<X>(m_average) : std::nullopt; }
  std::uint64_t count() const { return m_count; }

  void reset() {
    m_average = X{0};
    m_count = 0;
  }

private:
  X m_w;
  X m_complement;
  X m_average = X{0};
  std::uint64_t m_count = 0;
};

}  // namespace std_utils
