#pragma once

// Minimum and maximum of the samples of a sliding time window (microsecond
// timestamps). Samples must arrive with rising timestamps; one that does not
// is refused. Not synchronised: one owner, one thread at a time.

#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <set>
#include <utility>

namespace vadiz {

template <class T>
class WindowedMinMaxTracker {
public:
  explicit WindowedMinMaxTracker(std::int64_t windowUs) : m_windowUs(windowUs) {}

  // False when `timestampUs` does not come after the newest sample. Values
  // must be ordered (no NaN): the caller filters them.
  bool add(std::int64_t timestampUs, T value) {
    if (!m_queue.empty() && m_queue.back().second >= timestampUs) return false;
    m_queue.emplace_back(value, timestampUs);
    m_ordered.emplace(value, timestampUs);
    // A sample exactly one window older than the newest still counts.
    while (m_queue.size() > 1 && span(m_queue.front().second, m_queue.back().second) > m_windowUs) {
      m_ordered.erase(m_queue.front());
      m_queue.pop_front();
    }
    return true;
  }

  std::optional<T> minimum() const {
    return m_ordered.empty() ? std::nullopt : std::optional<T>(m_ordered.begin()->first);
  }
  std::optional<T> maximum() const {
    return m_ordered.empty() ? std::nullopt : std::optional<T>(m_ordered.rbegin()->first);
  }

  void clear() {
    m_ordered.clear();
    m_queue.clear();
  }

  // newest - oldest, saturated instead of overflowing.
  static std::int64_t span(std::int64_t oldest, std::int64_t newest) {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(newest, oldest, &result)) return std::numeric_limits<std::int64_t>::max();
    return result;
  }

private:
  using Sample = std::pair<T, std::int64_t>;  // value, timestamp

  std::int64_t m_windowUs;
  std::set<Sample> m_ordered;
  std::deque<Sample> m_queue;
};

}  // namespace vadiz
