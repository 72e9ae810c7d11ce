#include "vadiz/msgpack_body.h"

#include <fmt/format.h>

#include <limits>
#include <string>
#include <utility>

namespace vadiz {
namespace {

// First pass over the bytes: checks that they hold complete values and counts
// them, without building anything. The second pass then allocates only for
// containers whose elements are really there, so a forged size (an array
// "of four billion" in five bytes) costs nothing.
class ShapeCheck : public msgpack::null_visitor {
public:
  enum class Failure { None, Parse, Insufficient, Depth };

  bool start_array(std::uint32_t) { return enter(); }
  bool end_array() { return leave(); }
  bool start_map(std::uint32_t) { return enter(); }
  bool end_map() { return leave(); }
  void parse_error(std::size_t, std::size_t errorOffset) { fail(Failure::Parse, errorOffset); }
  void insufficient_bytes(std::size_t, std::size_t errorOffset) { fail(Failure::Insufficient, errorOffset); }

  Failure failure() const { return m_failure; }
  std::size_t failureOffset() const { return m_failureOffset; }

private:
  bool enter() {
    if (++m_depth <= MsgPackBody::kMaxDepth) return true;
    m_failure = Failure::Depth;
    return false;
  }
  bool leave() {
    --m_depth;
    return true;
  }
  void fail(Failure failure, std::size_t offset) {
    m_failure = failure;
    m_failureOffset = offset;
  }

  std::size_t m_depth = 0;
  Failure m_failure = Failure::None;
  std::size_t m_failureOffset = 0;
};

// Texts and binaries point into the body's bytes instead of being copied.
bool referenceAll(msgpack::type::object_type, std::size_t, void*) { return true; }

}  // namespace

MsgPackBody::MsgPackBody(std::vector<std::uint8_t> bytes)
    : m_bytes(std::move(bytes)), m_zone(std::make_unique<msgpack::zone>()) {
  const char* data = reinterpret_cast<const char*>(m_bytes.data());
  const std::size_t length = m_bytes.size();

  std::size_t count = 0;
  for (std::size_t offset = 0; offset < length; ++count) {
    const std::size_t start = offset;
    if (count == std::numeric_limits<std::uint32_t>::max()) {
      throw msgpack::array_size_overflow(fmt::format("more than {} values", count));
    }
    ShapeCheck check;
    if (msgpack::parse(data, length, offset, check)) continue;
    switch (check.failure()) {
      case ShapeCheck::Failure::Insufficient:
        throw msgpack::insufficient_bytes(
            fmt::format("value {} at offset {} is cut short ({} bytes)", count, start, length));
      case ShapeCheck::Failure::Depth:
        throw msgpack::depth_size_overflow(
            fmt::format("value {} at offset {} nests deeper than {} levels", count, start, kMaxDepth));
      case ShapeCheck::Failure::Parse:
      case ShapeCheck::Failure::None:
        break;
    }
    throw msgpack::parse_error(fmt::format("value {} at offset {}: invalid byte at offset {}", count, start,
                                           check.failureOffset()));
  }

  msgpack::object* items = nullptr;
  if (count > 0) {
    items = static_cast<msgpack::object*>(
        m_zone->allocate_align(sizeof(msgpack::object) * count, MSGPACK_ZONE_ALIGNOF(msgpack::object)));
  }
  // The limits repeat the first pass's checks; they cannot be reached by
  // bytes that passed it.
  const msgpack::unpack_limit limit(length, length, length, length, length, 2 * kMaxDepth);
  std::size_t offset = 0;
  for (std::size_t i = 0; i < count; ++i) {
    items[i] = msgpack::unpack(*m_zone, data, length, offset, &referenceAll, nullptr, limit);
  }
  m_values.type = msgpack::type::ARRAY;
  m_values.via.array.size = static_cast<std::uint32_t>(count);
  m_values.via.array.ptr = items;
}

MsgPackBody::~MsgPackBody() = default;

}  // namespace vadiz
