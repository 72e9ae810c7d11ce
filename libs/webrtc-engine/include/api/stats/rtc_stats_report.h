#pragma once

// One statistics report of a peer connection: the statistics objects keyed by
// id, iterated in id order, and the time the report was made. Shared by
// reference (rtc::scoped_refptr<const RTCStatsReport>); built on one thread,
// then only read, so delivered reports may be read from any thread.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/ref_counted_base.h"
#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats.h"
#include "api/units/timestamp.h"

namespace webrtc {

class RTCStatsReport final : public rtc::RefCountedNonVirtual<RTCStatsReport> {
  using StatsMap = std::map<std::string, std::unique_ptr<const RTCStats>>;

public:
  class ConstIterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = RTCStats;
    using difference_type = std::ptrdiff_t;
    using pointer = const RTCStats*;
    using reference = const RTCStats&;

    ConstIterator() = default;
    reference operator*() const { return *m_it->second; }
    pointer operator->() const { return m_it->second.get(); }
    ConstIterator& operator++() {
      ++m_it;
      return *this;
    }
    ConstIterator operator++(int) {
      ConstIterator previous = *this;
      ++m_it;
      return previous;
    }
    friend bool operator==(const ConstIterator& a, const ConstIterator& b) { return a.m_it == b.m_it; }

  private:
    friend class RTCStatsReport;
    explicit ConstIterator(StatsMap::const_iterator it) : m_it(it) {}

    StatsMap::const_iterator m_it;
  };

  static rtc::scoped_refptr<RTCStatsReport> Create(Timestamp timestamp) {
    return rtc::scoped_refptr<RTCStatsReport>(new RTCStatsReport(timestamp));
  }

  Timestamp timestamp() const { return m_timestamp; }
  int64_t timestamp_us() const { return m_timestamp.us(); }

  // Keeps the first object of an id: false (and the object dropped) when the
  // id is taken already.
  bool AddStats(std::unique_ptr<const RTCStats> stats) {
    if (!stats) return false;
    const std::string id = stats->id();
    return m_stats.emplace(id, std::move(stats)).second;
  }

  const RTCStats* Get(const std::string& id) const {
    const auto it = m_stats.find(id);
    return it == m_stats.end() ? nullptr : it->second.get();
  }

  // Null when absent or of another type.
  template <typename T>
  const T* GetAs(const std::string& id) const {
    const RTCStats* stats = Get(id);
    return stats ? stats->as<T>() : nullptr;
  }

  template <typename T>
  std::vector<const T*> GetStatsOfType() const {
    std::vector<const T*> result;
    for (const auto& entry : m_stats) {
      if (const T* stats = entry.second->as<T>()) result.push_back(stats);
    }
    return result;
  }

  std::unique_ptr<const RTCStats> Take(const std::string& id) {
    const auto it = m_stats.find(id);
    if (it == m_stats.end()) return nullptr;
    std::unique_ptr<const RTCStats> stats = std::move(it->second);
    m_stats.erase(it);
    return stats;
  }

  rtc::scoped_refptr<RTCStatsReport> Copy() const {
    auto copy = Create(m_timestamp);
    for (const auto& entry : m_stats) copy->AddStats(entry.second->copy());
    return copy;
  }

  size_t size() const { return m_stats.size(); }
  ConstIterator begin() const { return ConstIterator(m_stats.begin()); }
  ConstIterator end() const { return ConstIterator(m_stats.end()); }

private:
  friend class rtc::RefCountedNonVirtual<RTCStatsReport>;

  explicit RTCStatsReport(Timestamp timestamp) : m_timestamp(timestamp) {}
  ~RTCStatsReport() = default;

  Timestamp m_timestamp;
  StatsMap m_stats;
};

}  // namespace webrtc
