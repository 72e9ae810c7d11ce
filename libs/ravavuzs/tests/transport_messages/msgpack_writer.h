#pragma once

// Builds the bytes of MessagePack values written one after another, as the
// media server sends them:
//   Pack().u(3).u(7).bytes()                  // SpeakerChanged, speaker 7
//   Pack().u(5).map(1).str("maxBitrate").i(1000).bytes()

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include <msgpack.hpp>

namespace vadiz::transport::testing {

class Pack {
public:
  Pack();

  Pack& u(std::uint64_t value);  // positive integer
  Pack& i(std::int64_t value);   // integer in its smallest form (negative when < 0)
  Pack& f32(float value);   // always in the 32-bit float form
  Pack& f64(double value);  // always in the 64-bit float form
  Pack& boolean(bool value);
  Pack& nil();
  Pack& str(std::string_view text);
  Pack& bin(std::string_view data);
  Pack& array(std::uint32_t count);  // header; the elements follow
  Pack& map(std::uint32_t count);    // header; key, value, key, value... follow
  Pack& ints(std::initializer_list<std::int64_t> values);  // a whole array of integers
  Pack& raw(std::initializer_list<std::uint8_t> bytes);    // bytes as they stand

  std::vector<std::uint8_t> bytes() const;
  // The whole run as one value (for reading nested records directly).
  msgpack::object_handle object() const;

private:
  msgpack::sbuffer m_buffer;
  msgpack::packer<msgpack::sbuffer> m_packer;
};

}  // namespace vadiz::transport::testing
