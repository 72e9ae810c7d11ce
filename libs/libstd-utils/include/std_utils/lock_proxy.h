#pragma once

// Access to an object through the lock that guards it: the proxy owns the
// lock for as long as it lives, and every access checks that it still does.
//
//   std_utils::LockProxy<const Model, std::shared_lock<std::shared_mutex>> readable(model, mutex);
//   readable->query();
//
// Move-only; one proxy per operation, released before calling out.

#include <utility>

#include "std_utils/library_assertion.h"

namespace std_utils {

template <typename T, typename Lock>
class LockProxy {
public:
    template <typename Mutex>
    LockProxy(T& object, Mutex& mutex) : m_object(&object), m_lock(mutex) {}

    LockProxy(LockProxy&&) noexcept = default;
    LockProxy& operator=(LockProxy&&) noexcept = default;
    LockProxy(const LockProxy&) = delete;
    LockProxy& operator=(const LockProxy&) = delete;

    T* operator->() const {
        LIB_ASSERT(m_lock.owns_lock());
        return m_object;
    }

    T& operator*() const {
        LIB_ASSERT(m_lock.owns_lock());
        return *m_object;
    }

    // Gives the lock up early; later accesses are reported.
    void unlock() { m_lock.unlock(); }

private:
    T* m_object;
    Lock m_lock;
};

}  // namespace std_utils
