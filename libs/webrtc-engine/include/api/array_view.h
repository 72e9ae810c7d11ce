#pragma once

// A non-owning view of a contiguous run of T: a pointer and a length. Views
// of containers, C arrays and std::array convert implicitly, and a view of T
// converts to a view of const T. Plain value; the viewed memory must outlive
// it.

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace rtc {

template <typename T>
class ArrayView {
public:
  using value_type = T;
  using element_type = T;
  using pointer = T*;
  using reference = T&;
  using iterator = T*;
  using const_iterator = const T*;
  using size_type = std::size_t;

  constexpr ArrayView() noexcept = default;
  constexpr ArrayView(T* data, std::size_t size) noexcept : m_data(size == 0 ? nullptr : data), m_size(size) {}
  template <std::size_t N>
  constexpr ArrayView(T (&array)[N]) noexcept : ArrayView(array, N) {}  // NOLINT: implicit like upstream
  // Anything with data() and size() whose elements convert, e.g. std::vector,
  // std::array, rtc::Buffer or another ArrayView.
  template <typename U,
            typename = std::enable_if_t<
                std::is_convertible_v<decltype(std::declval<U&>().data()), T*> &&
                std::is_convertible_v<decltype(std::declval<U&>().size()), std::size_t> &&
                !std::is_same_v<std::remove_cv_t<U>, ArrayView>>>
  constexpr ArrayView(U& container) noexcept : ArrayView(container.data(), container.size()) {}  // NOLINT
  template <typename U,
            typename = std::enable_if_t<
                std::is_convertible_v<decltype(std::declval<const U&>().data()), T*> &&
                !std::is_same_v<std::remove_cv_t<U>, ArrayView>>>
  constexpr ArrayView(const U& container) noexcept : ArrayView(container.data(), container.size()) {}  // NOLINT

  constexpr T* data() const noexcept { return m_data; }
  constexpr std::size_t size() const noexcept { return m_size; }
  constexpr bool empty() const noexcept { return m_size == 0; }
  constexpr T& operator[](std::size_t index) const noexcept { return m_data[index]; }
  constexpr T* begin() const noexcept { return m_data; }
  constexpr T* end() const noexcept { return m_data + m_size; }
  constexpr const T* cbegin() const noexcept { return m_data; }
  constexpr const T* cend() const noexcept { return m_data + m_size; }

  // The part from `offset` on, at most `size` long; empty when offset is past the end.
  constexpr ArrayView subview(std::size_t offset, std::size_t size) const noexcept {
    if (offset >= m_size) return ArrayView();
    return ArrayView(m_data + offset, size < m_size - offset ? size : m_size - offset);
  }
  constexpr ArrayView subview(std::size_t offset) const noexcept { return subview(offset, m_size); }

private:
  T* m_data = nullptr;
  std::size_t m_size = 0;
};

template <typename T>
constexpr ArrayView<T> MakeArrayView(T* data, std::size_t size) {
  return ArrayView<T>(data, size);
}

}  // namespace rtc
