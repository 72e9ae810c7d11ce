#pragma once

// A byte buffer whose copies share their bytes until one of them is written
// to: data channels hand the same message to several readers without copying.
// Not thread-safe on one object; separate copies may be used on separate
// threads.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rtc {

class CopyOnWriteBuffer {
public:
  CopyOnWriteBuffer() = default;
  explicit CopyOnWriteBuffer(size_t size) : m_bytes(std::make_shared<std::vector<uint8_t>>(size)) {}
  CopyOnWriteBuffer(const void* data, size_t size) { SetData(data, size); }
  explicit CopyOnWriteBuffer(std::string_view text) { SetData(text.data(), text.size()); }
  explicit CopyOnWriteBuffer(const std::string& text) : CopyOnWriteBuffer(std::string_view(text)) {}

  size_t size() const { return m_bytes ? m_bytes->size() : 0; }
  size_t capacity() const { return m_bytes ? m_bytes->capacity() : 0; }
  bool empty() const { return size() == 0; }

  template <class T = uint8_t>
  const T* data() const {
    static_assert(sizeof(T) == 1, "a byte type");
    return m_bytes ? reinterpret_cast<const T*>(m_bytes->data()) : nullptr;
  }
  template <class T = uint8_t>
  const T* cdata() const {
    return data<T>();
  }
  // Writable bytes; unshares first so other copies keep theirs.
  template <class T = uint8_t>
  T* MutableData() {
    static_assert(sizeof(T) == 1, "a byte type");
    unshare();
    return m_bytes ? reinterpret_cast<T*>(m_bytes->data()) : nullptr;
  }

  void SetData(const void* data, size_t size) {
    m_bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                     static_cast<const uint8_t*>(data) + size);
  }
  void AppendData(const void* data, size_t size) {
    unshare();
    if (!m_bytes) m_bytes = std::make_shared<std::vector<uint8_t>>();
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_bytes->insert(m_bytes->end(), bytes, bytes + size);
  }
  void SetSize(size_t size) {
    unshare();
    if (!m_bytes) m_bytes = std::make_shared<std::vector<uint8_t>>();
    m_bytes->resize(size);
  }
  void EnsureCapacity(size_t capacity) {
    unshare();
    if (!m_bytes) m_bytes = std::make_shared<std::vector<uint8_t>>();
    m_bytes->reserve(capacity);
  }
  void Clear() { m_bytes.reset(); }

  friend bool operator==(const CopyOnWriteBuffer& a, const CopyOnWriteBuffer& b) {
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
  }

private:
  void unshare() {
    if (m_bytes && m_bytes.use_count() > 1) m_bytes = std::make_shared<std::vector<uint8_t>>(*m_bytes);
  }

  std::shared_ptr<std::vector<uint8_t>> m_bytes;
};

}  // namespace rtc
