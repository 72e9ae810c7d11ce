#pragma once

// A shared reference to an intrusively counted object (anything with AddRef()
// and Release()). Copying takes a reference, destruction drops it. The
// pointer object itself is not synchronised; the count it drives is.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace rtc {

template <class T>
class scoped_refptr {
public:
  using element_type = T;

  scoped_refptr() = default;
  scoped_refptr(std::nullptr_t) {}  // NOLINT: implicit like a raw pointer
  explicit scoped_refptr(T* p) : m_ptr(p) {
    if (m_ptr) m_ptr->AddRef();
  }
  scoped_refptr(const scoped_refptr& other) : scoped_refptr(other.m_ptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  scoped_refptr(const scoped_refptr<U>& other) : scoped_refptr(other.get()) {}  // NOLINT
  scoped_refptr(scoped_refptr&& other) noexcept : m_ptr(other.release()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  scoped_refptr(scoped_refptr<U>&& other) noexcept : m_ptr(other.release()) {}  // NOLINT
  ~scoped_refptr() {
    if (m_ptr) m_ptr->Release();
  }

  scoped_refptr& operator=(scoped_refptr other) noexcept {
    std::swap(m_ptr, other.m_ptr);
    return *this;
  }

  T* get() const { return m_ptr; }
  explicit operator bool() const { return m_ptr != nullptr; }
  T& operator*() const { return *m_ptr; }
  T* operator->() const { return m_ptr; }

  // Hands the reference over to the caller without dropping it.
  T* release() {
    T* p = m_ptr;
    m_ptr = nullptr;
    return p;
  }

  friend bool operator==(const scoped_refptr& a, const scoped_refptr& b) { return a.m_ptr == b.m_ptr; }
  friend bool operator==(const scoped_refptr& a, std::nullptr_t) { return a.m_ptr == nullptr; }
  template <class U>
  friend bool operator==(const scoped_refptr& a, const scoped_refptr<U>& b) {
    return a.get() == b.get();
  }

private:
  T* m_ptr = nullptr;
};

}  // namespace rtc
