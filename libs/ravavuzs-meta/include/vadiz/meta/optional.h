#pragma once

// Optional fields of records: written only when they hold a value, never
// required on read.
//
//   std::optional<std::int64_t> stamp;
//   vadiz::meta::readField(ar, "stamp", m.stamp);    // missing, null, "7", 1.5, 2^63 -> empty
//   vadiz::meta::writeField(ar, "stamp", m.stamp);   // nothing at all, not even the key, when empty
//
// Reading replaces the field: it holds the value when the key is there and
// reads as the field's type, and is empty otherwise (missing key, null, wrong
// JSON type, integer out of range, an element of the wrong type), even if it
// held a value before. One failure passes on instead: a
// vadiz::StructCerealizationError raised inside the value, i.e. a present
// nested record that lacks one of its own required keys, fails the whole read.
// After an empty result the archive stands where it stood before the field,
// with no key pending, so the next field is found by its key as usual.
//
// The key is looked up before anything is read, and a value whose JSON kind
// the type can never read from is passed over without trying: absent and
// ill-typed optionals cost no exception, and a message of a large call holds
// thousands of them. An archive belongs to one thread at a time.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "vadiz/meta/archive_cursor.h"
#include "vadiz/meta/serialize_json_std.h"

namespace vadiz::meta {

namespace detail {

// False when a read of T from `json` fails for certain; true when it may
// succeed (and for the types whose readers decide for themselves).
template <class T>
bool mayRead(const rapidjson::Value& json) {
  if constexpr (CustomValueIn<T>) {
    return true;
  } else if constexpr (std::is_same_v<T, std::string> || TextEnum<T>) {
    return json.IsString();
  } else if constexpr (std::is_same_v<T, bool>) {
    return json.IsBool();
  } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::monostate>) {
    return json.IsNull();
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    // cereal reads the narrower ones through int.
    if constexpr (sizeof(T) < sizeof(std::int64_t)) {
      return json.IsInt();
    } else {
      return json.IsInt64();
    }
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (sizeof(T) < sizeof(std::uint64_t)) {
      return json.IsUint();
    } else {
      return json.IsUint64();
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    return json.IsNumber();
  } else if constexpr (IsVector<T>::value) {
    return json.IsArray();
  } else if constexpr (IsMap<T>::value || IsUnorderedMap<T>::value) {
    return json.IsObject();
  } else if constexpr (RecordIn<T>) {
    return json.IsObject() || json.IsArray();  // an array reads as an object without members
  } else {
    return true;
  }
}

}  // namespace detail

// The per-field step for an optional key.
template <class T>
void readField(JsonInputArchive& ar, const char* key, std::optional<T>& value) {
  const rapidjson::Value* json = findMember(ar, key);
  if (json == nullptr || !detail::mayRead<T>(*json)) {
    value.reset();
    return;
  }
  const ArchivePosition start = archivePosition(ar);
  try {
    ar.setNextName(key);
    T read{};
    readValue(ar, read);
    value = std::move(read);
  } catch (const StructCerealizationError&) {
    throw;
  } catch (const cereal::Exception&) {
    rewindArchive(ar, start);
    value.reset();
  }
}

// An empty optional writes nothing, neither key nor value.
template <class T>
void writeField(JsonOutputArchive& ar, const char* key, const std::optional<T>& value) {
  if (value) writeField(ar, key, *value);
}

}  // namespace vadiz::meta
