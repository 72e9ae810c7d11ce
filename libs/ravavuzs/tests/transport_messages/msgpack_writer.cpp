#include "msgpack_writer.h"

#include <cstring>

namespace vadiz::transport::testing {

Pack::Pack() : m_packer(m_buffer) {}

Pack& Pack::u(std::uint64_t value) {
  m_packer.pack(value);
  return *this;
}

Pack& Pack::i(std::int64_t value) {
  m_packer.pack(value);
  return *this;
}

// Written by hand: the packer stores a whole-valued float as an integer, and
// the tests need the float kinds themselves.
Pack& Pack::f32(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const char out[] = {static_cast<char>(0xca), static_cast<char>(bits >> 24), static_cast<char>(bits >> 16),
                      static_cast<char>(bits >> 8), static_cast<char>(bits)};
  m_buffer.write(out, sizeof out);
  return *this;
}

Pack& Pack::f64(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  char out[9] = {static_cast<char>(0xcb)};
  for (int i = 0; i < 8; ++i) out[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  m_buffer.write(out, sizeof out);
  return *this;
}

Pack& Pack::boolean(bool value) {
  m_packer.pack(value);
  return *this;
}

Pack& Pack::nil() {
  m_packer.pack_nil();
  return *this;
}

Pack& Pack::str(std::string_view text) {
  m_packer.pack_str(static_cast<std::uint32_t>(text.size()));
  m_packer.pack_str_body(text.data(), static_cast<std::uint32_t>(text.size()));
  return *this;
}

Pack& Pack::bin(std::string_view data) {
  m_packer.pack_bin(static_cast<std::uint32_t>(data.size()));
  m_packer.pack_bin_body(data.data(), static_cast<std::uint32_t>(data.size()));
  return *this;
}

Pack& Pack::array(std::uint32_t count) {
  m_packer.pack_array(count);
  return *this;
}

Pack& Pack::map(std::uint32_t count) {
  m_packer.pack_map(count);
  return *this;
}

Pack& Pack::ints(std::initializer_list<std::int64_t> values) {
  m_packer.pack_array(static_cast<std::uint32_t>(values.size()));
  for (auto value : values) m_packer.pack(value);
  return *this;
}

Pack& Pack::raw(std::initializer_list<std::uint8_t> bytes) {
  for (auto byte : bytes) m_buffer.write(reinterpret_cast<const char*>(&byte), 1);
  return *this;
}

std::vector<std::uint8_t> Pack::bytes() const {
  const auto* data = reinterpret_cast<const std::uint8_t*>(m_buffer.data());
  return {data, data + m_buffer.size()};
}

msgpack::object_handle Pack::object() const { return msgpack::unpack(m_buffer.data(), m_buffer.size()); }

}  // namespace vadiz::transport::testing
