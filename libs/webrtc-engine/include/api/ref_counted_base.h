#pragma once

// Intrusive reference counting for objects handed around by
// rtc::scoped_refptr. RefCountedNonVirtual<T> counts for a final class T
// without a virtual table; the last Release deletes it. The count is atomic,
// so references may be taken and dropped on any thread.

#include <atomic>

namespace rtc {

enum class RefCountReleaseStatus { kDroppedLastRef, kOtherRefsRemained };

template <typename T>
class RefCountedNonVirtual {
public:
  RefCountedNonVirtual() = default;
  RefCountedNonVirtual(const RefCountedNonVirtual&) = delete;
  RefCountedNonVirtual& operator=(const RefCountedNonVirtual&) = delete;

  void AddRef() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }

  RefCountReleaseStatus Release() const {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete static_cast<const T*>(this);
      return RefCountReleaseStatus::kDroppedLastRef;
    }
    return RefCountReleaseStatus::kOtherRefsRemained;
  }

  bool HasOneRef() const { return m_refCount.load(std::memory_order_acquire) == 1; }

protected:
  ~RefCountedNonVirtual() = default;

private:
  mutable std::atomic<int> m_refCount{0};
};

}  // namespace rtc
