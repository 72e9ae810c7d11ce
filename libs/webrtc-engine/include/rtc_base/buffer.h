#pragma once

// A growable, owning byte (or sample) buffer: what encoders append their
// output to. Unlike std::vector its capacity never shrinks on SetSize, and
// AppendData(max, writer) lets a codec write straight into spare room. One
// owner; not synchronised.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "api/array_view.h"

namespace rtc {

template <typename T>
class BufferT {
  static_assert(std::is_trivially_copyable_v<T>, "BufferT holds plain bytes or samples");

public:
  using value_type = T;

  BufferT() = default;
  explicit BufferT(std::size_t size) : BufferT(size, size) {}
  BufferT(std::size_t size, std::size_t capacity)
      : m_size(size), m_capacity(std::max(size, capacity)), m_data(m_capacity ? new T[m_capacity] : nullptr) {}
  BufferT(const T* data, std::size_t size) : BufferT(size) {
    if (size) std::memcpy(m_data.get(), data, size * sizeof(T));
  }
  BufferT(const BufferT&) = delete;
  BufferT& operator=(const BufferT&) = delete;
  BufferT(BufferT&& other) noexcept
      : m_size(std::exchange(other.m_size, 0)),
        m_capacity(std::exchange(other.m_capacity, 0)),
        m_data(std::move(other.m_data)) {}
  BufferT& operator=(BufferT&& other) noexcept {
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_data = std::move(other.m_data);
    return *this;
  }

  template <typename U = T>
  U* data() {
    static_assert(sizeof(U) == sizeof(T), "reinterpreting keeps the element size");
    return reinterpret_cast<U*>(m_data.get());
  }
  template <typename U = T>
  const U* data() const {
    static_assert(sizeof(U) == sizeof(T), "reinterpreting keeps the element size");
    return reinterpret_cast<const U*>(m_data.get());
  }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  T* begin() { return data(); }
  T* end() { return data() + m_size; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + m_size; }
  T& operator[](std::size_t index) { return m_data[index]; }
  const T& operator[](std::size_t index) const { return m_data[index]; }

  void SetData(const T* data, std::size_t size) {
    m_size = 0;
    AppendData(data, size);
  }
  void SetData(ArrayView<const T> view) { SetData(view.data(), view.size()); }

  void AppendData(const T* data, std::size_t size) {
    if (size == 0) return;
    EnsureCapacity(m_size + size);
    std::memcpy(m_data.get() + m_size, data, size * sizeof(T));
    m_size += size;
  }
  void AppendData(ArrayView<const T> view) { AppendData(view.data(), view.size()); }
  void AppendData(const T& item) { AppendData(&item, 1); }

  // Lets `writer(ArrayView<T>)` fill up to `maxElements` new elements and keeps
  // as many as it returns (clamped to maxElements).
  template <typename Writer>
  std::size_t AppendData(std::size_t maxElements, Writer&& writer) {
    const std::size_t oldSize = m_size;
    SetSize(oldSize + maxElements);
    const std::size_t written = std::min<std::size_t>(
        static_cast<std::size_t>(writer(ArrayView<T>(data() + oldSize, maxElements))), maxElements);
    m_size = oldSize + written;
    return written;
  }

  void SetSize(std::size_t size) {
    EnsureCapacity(size);
    m_size = size;
  }

  void EnsureCapacity(std::size_t capacity) {
    if (capacity <= m_capacity) return;
    // Grow geometrically so repeated appends stay linear.
    const std::size_t newCapacity = std::max(capacity, m_capacity + m_capacity / 2);
    std::unique_ptr<T[]> grown(new T[newCapacity]);
    if (m_size) std::memcpy(grown.get(), m_data.get(), m_size * sizeof(T));
    m_data = std::move(grown);
    m_capacity = newCapacity;
  }

  void Clear() { m_size = 0; }

  friend bool operator==(const BufferT& a, const BufferT& b) {
    return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.data(), b.data(), a.m_size * sizeof(T)) == 0);
  }

private:
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
  std::unique_ptr<T[]> m_data;
};

using Buffer = BufferT<uint8_t>;

}  // namespace rtc
