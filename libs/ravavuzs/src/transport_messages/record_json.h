#pragma once

// The JSON text of a record for debug logs: an object with "type" (for a
// message) and then the fields under their wire names; nested records are
// objects, lists arrays, maps objects keyed by the key's text (an integer key
// by its decimal text); an empty optional is left out. Stateless; any thread.

// cereal redefines RAPIDJSON_ASSERT; it must be seen before RapidJSON.
#include <cereal/archives/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "vadiz/transport/message.h"

namespace vadiz::transport::json {

// NaN and infinite gains are written as NaN/Infinity rather than breaking
// the text.
using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>,
                                       rapidjson::CrtAllocator, rapidjson::kWriteNanAndInfFlag>;

template <class T>
concept Record = WireRecord<T> || std::is_same_v<T, Message>;

inline void key(Writer& writer, std::string_view name) {
  writer.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()));
}

inline void write(Writer& writer, std::int32_t value) { writer.Int(value); }
inline void write(Writer& writer, double value) { writer.Double(value); }
inline void write(Writer& writer, bool value) { writer.Bool(value); }

template <Record T>
void writeRecord(Writer& writer, const T& record);
template <Record T>
void write(Writer& writer, const T& record);
template <class T>
void write(Writer& writer, const std::vector<T>& items);
template <class K, class V>
void write(Writer& writer, const std::map<K, V>& items);

template <Record T>
void write(Writer& writer, const T& record) {
  writeRecord(writer, record);
}

template <class T>
void write(Writer& writer, const std::vector<T>& items) {
  writer.StartArray();
  for (const auto& item : items) write(writer, item);
  writer.EndArray();
}

template <class K, class V>
void write(Writer& writer, const std::map<K, V>& items) {
  writer.StartObject();
  for (const auto& [name, item] : items) {
    if constexpr (std::is_same_v<K, std::string>) {
      key(writer, name);
    } else {
      key(writer, std::to_string(name));
    }
    write(writer, item);
  }
  writer.EndObject();
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <Record T>
void writeRecord(Writer& writer, const T& record) {
  writer.StartObject();
  if constexpr (std::is_base_of_v<Message, T>) {
    key(writer, "type");
    writer.Int(record.type);
  }
  if constexpr (!std::is_same_v<T, Message>) {
    T::forEachField(record, [&writer](std::string_view name, const auto& field) {
      if constexpr (IsOptional<std::decay_t<decltype(field)>>::value) {
        if (!field) return;
        key(writer, name);
        write(writer, *field);
      } else {
        key(writer, name);
        write(writer, field);
      }
    });
  }
  writer.EndObject();
}

template <Record T>
std::string toJsonText(const T& record) {
  rapidjson::StringBuffer buffer;
  Writer writer(buffer);
  writer.SetIndent(' ', 2);
  writeRecord(writer, record);
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace vadiz::transport::json
