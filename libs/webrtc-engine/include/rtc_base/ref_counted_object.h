#pragma once

// Adds the reference count to an interface that declares AddRef/Release:
// new RefCountedObject<Impl>(...) is owned through rtc::scoped_refptr and
// deleted by its last Release. FinalRefCountedObject does the same for a
// plain type with no virtual functions. Any thread.

#include <atomic>
#include <utility>

#include "api/ref_count.h"

namespace rtc {

template <class T>
class RefCountedObject : public T {
public:
  template <class... Args>
  explicit RefCountedObject(Args&&... args) : T(std::forward<Args>(args)...) {}
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  void AddRef() const override { m_refCount.fetch_add(1, std::memory_order_relaxed); }

  RefCountReleaseStatus Release() const override {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete this;
      return RefCountReleaseStatus::kDroppedLastRef;
    }
    return RefCountReleaseStatus::kOtherRefsRemained;
  }

  bool HasOneRef() const { return m_refCount.load(std::memory_order_acquire) == 1; }

protected:
  ~RefCountedObject() override = default;

private:
  mutable std::atomic<int> m_refCount{0};
};

template <class T>
class FinalRefCountedObject final : public T {
public:
  template <class... Args>
  explicit FinalRefCountedObject(Args&&... args) : T(std::forward<Args>(args)...) {}
  FinalRefCountedObject(const FinalRefCountedObject&) = delete;
  FinalRefCountedObject& operator=(const FinalRefCountedObject&) = delete;

  void AddRef() const { m_refCount.fetch_add(1, std::memory_order_relaxed); }
  RefCountReleaseStatus Release() const {
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      delete this;
      return RefCountReleaseStatus::kDroppedLastRef;
    }
    return RefCountReleaseStatus::kOtherRefsRemained;
  }
  bool HasOneRef() const { return m_refCount.load(std::memory_order_acquire) == 1; }

private:
  ~FinalRefCountedObject() = default;
  mutable std::atomic<int> m_refCount{0};
};

}  // namespace rtc
