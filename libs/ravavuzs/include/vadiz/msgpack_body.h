#pragma once

// The parsed form of one binary data-channel message: the MessagePack values
// written one after another in the bytes, presented in order as the elements
// of one MessagePack array (get()). The body owns the bytes and the memory the
// values live in; text and binary values point into the bytes.
//
//   vadiz::MsgPackBody body(std::move(bytes));     // throws msgpack::unpack_error on bad input
//   const msgpack::object& values = body.get();    // always an array, maybe empty
//
// Built and read on one thread (the transport message dispatcher's queue);
// afterwards it is immutable and may be read from any thread. Neither
// copyable nor movable: the values point into the body's own storage.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <msgpack.hpp>

namespace vadiz {

class MsgPackBody {
public:
  // Containers nested deeper than this are refused; the binary messages we
  // read are three levels deep at most.
  static constexpr std::size_t kMaxDepth = 32;

  // Reads consecutive values until every byte is used. Throws
  // msgpack::insufficient_bytes when the last value is cut short,
  // msgpack::parse_error on a byte that starts no value and
  // msgpack::depth_size_overflow beyond kMaxDepth. The declared sizes of
  // arrays, maps, texts and binaries are checked against the bytes before
  // anything is allocated for them.
  explicit MsgPackBody(std::vector<std::uint8_t> bytes);
  ~MsgPackBody();
  MsgPackBody(const MsgPackBody&) = delete;
  MsgPackBody& operator=(const MsgPackBody&) = delete;

  // The values as one array.
  const msgpack::object& get() const { return m_values; }
  std::size_t size() const { return m_values.via.array.size; }
  const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
  std::vector<std::uint8_t> m_bytes;
  std::unique_ptr<msgpack::zone> m_zone;
  msgpack::object m_values;
};

}  // namespace vadiz
