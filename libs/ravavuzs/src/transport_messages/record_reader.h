#pragma once

// Reads a record (a message or a nested record) from a MessagePack value, by
// position when the value is an array and by field name when it is a map.
// Throws msgpack::insufficient_bytes ("'<field>' field not found") for a
// missing field and msgpack::type_error for a value of the wrong kind or
// range. Stateless; any thread.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <msgpack.hpp>

#include "vadiz/transport/message.h"

namespace vadiz::transport::wire {

template <class T>
concept Record = WireRecord<T> || std::is_same_v<T, Message>;

// Hands out a record's field values in the order the fields ask for them.
class FieldSource {
public:
  explicit FieldSource(const msgpack::object& value) {
    if (value.type == msgpack::type::ARRAY) {
      m_items = value.via.array.ptr;
      m_count = value.via.array.size;
    } else if (value.type == msgpack::type::MAP) {
      m_byName.emplace();
      m_byName->reserve(value.via.map.size);
      for (std::uint32_t i = 0; i < value.via.map.size; ++i) {
        const msgpack::object_kv& entry = value.via.map.ptr[i];
        // The first of a repeated name wins.
        m_byName->emplace(text(entry.key), &entry.val);
      }
    } else {
      throw msgpack::type_error();
    }
  }

  const msgpack::object& next(std::string_view field) {
    if (m_byName) {
      if (auto it = m_byName->find(field); it != m_byName->end()) return *it->second;
    } else if (m_next < m_count) {
      return m_items[m_next++];
    }
    throw msgpack::insufficient_bytes(fmt::format("'{}' field not found", field));
  }

  // A str or bin value as text (pointing into the body).
  static std::string_view text(const msgpack::object& value) {
    if (value.type == msgpack::type::STR) return {value.via.str.ptr, value.via.str.size};
    if (value.type == msgpack::type::BIN) return {value.via.bin.ptr, value.via.bin.size};
    throw msgpack::type_error();
  }

private:
  const msgpack::object* m_items = nullptr;
  std::uint32_t m_count = 0;
  std::uint32_t m_next = 0;
  std::optional<std::unordered_map<std::string_view, const msgpack::object*>> m_byName;
};

inline void read(const msgpack::object& value, std::int32_t& out) {
  if (value.type == msgpack::type::POSITIVE_INTEGER &&
      value.via.u64 <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    out = static_cast<std::int32_t>(value.via.u64);
  } else if (value.type == msgpack::type::NEGATIVE_INTEGER &&
             value.via.i64 >= std::numeric_limits<std::int32_t>::min()) {
    out = static_cast<std::int32_t>(value.via.i64);
  } else {
    throw msgpack::type_error();
  }
}

inline void read(const msgpack::object& value, double& out) {
  switch (value.type) {
    case msgpack::type::POSITIVE_INTEGER: out = static_cast<double>(value.via.u64); return;
    case msgpack::type::NEGATIVE_INTEGER: out = static_cast<double>(value.via.i64); return;
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: out = value.via.f64; return;
    default: throw msgpack::type_error();
  }
}

inline void read(const msgpack::object& value, bool& out) {
  if (value.type != msgpack::type::BOOLEAN) throw msgpack::type_error();
  out = value.via.boolean;
}

inline void read(const msgpack::object& value, std::string& out) { out = std::string(FieldSource::text(value)); }

// Declared first so that each overload sees all the others.
template <Record T>
void readRecord(const msgpack::object& value, T& record);
template <Record T>
void read(const msgpack::object& value, T& out);
template <class T>
void read(const msgpack::object& value, std::optional<T>& out);
template <class T>
void read(const msgpack::object& value, std::vector<T>& out);
template <class K, class V>
void read(const msgpack::object& value, std::map<K, V>& out);

template <Record T>
void read(const msgpack::object& value, T& out) {
  readRecord(value, out);
}

template <class T>
void read(const msgpack::object& value, std::optional<T>& out) {
  if (value.type == msgpack::type::NIL) {
    out.reset();
    return;
  }
  T item{};
  read(value, item);
  out = std::move(item);
}

template <class T>
void read(const msgpack::object& value, std::vector<T>& out) {
  if (value.type != msgpack::type::ARRAY) throw msgpack::type_error();
  std::vector<T> items;
  // The size is backed by values already in memory (see MsgPackBody).
  items.reserve(value.via.array.size);
  for (std::uint32_t i = 0; i < value.via.array.size; ++i) read(value.via.array.ptr[i], items.emplace_back());
  out = std::move(items);
}

template <class K, class V>
void read(const msgpack::object& value, std::map<K, V>& out) {
  if (value.type != msgpack::type::MAP) throw msgpack::type_error();
  std::map<K, V> items;
  for (std::uint32_t i = 0; i < value.via.map.size; ++i) {
    K key{};
    read(value.via.map.ptr[i].key, key);
    V item{};
    read(value.via.map.ptr[i].val, item);
    // The last of a repeated key wins.
    items.insert_or_assign(std::move(key), std::move(item));
  }
  out = std::move(items);
}

template <Record T>
void readRecord(const msgpack::object& value, T& record) {
  FieldSource source(value);
  if constexpr (std::is_base_of_v<Message, T>) read(source.next("type"), record.type);
  if constexpr (!std::is_same_v<T, Message>) {
    T::forEachField(record, [&source](std::string_view name, auto& field) { read(source.next(name), field); });
  }
}

}  // namespace vadiz::transport::wire
