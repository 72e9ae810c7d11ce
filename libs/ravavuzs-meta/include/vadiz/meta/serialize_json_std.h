#pragma once

// Values of the standard library and of our records, read from and written to
// cereal's JSON archives by their C++ type; the per-field step of a plain
// (required) key.
//
// A record maps itself with two free functions in its own namespace (found by
// argument-dependent lookup); the archive's current node is the object that
// holds the record's keys:
//
//   void loadJson(vadiz::meta::JsonInputArchive& ar, MediaSettings& r) {
//     vadiz::meta::readField(ar, "isAudioEnabled", r.isAudioEnabled);  // std::optional<bool>: optional.h
//     vadiz::meta::readField(ar, "audioBitrateBps", r.audioBitrateBps);
//   }
//   void saveJson(vadiz::meta::JsonOutputArchive& ar, const MediaSettings& r) {
//     vadiz::meta::writeField(ar, "isAudioEnabled", r.isAudioEnabled);
//     vadiz::meta::writeField(ar, "audioBitrateBps", r.audioBitrateBps);
//   }
//
// A derived record reads its base first: loadJson(ar, static_cast<Response&>(m)).
//
// readField(ar, key, value) looks the key up by name (any order, unknown keys
// ignored), reads the value by its C++ type and turns any cereal::Exception
// into vadiz::StructCerealizationError with the same text (an error already of
// that type passes unchanged). The value types:
//   std::string                 a JSON string only
//   std::nullptr_t, std::monostate  JSON null only
//   std::int64_t / int32 / uint32 / uint64  a JSON integer that fits
//   std::int8_t / int16         a JSON integer in the int32 range, low bits kept (300 -> 44)
//   bool                        true / false
//   float, double               any JSON number (float narrowed)
//   TextEnum (enum_text.h)      a JSON string; unknown text -> 0
//   std::vector<T>              a JSON array, each element read as T
//   std::map / std::unordered_map<K, V>
//                               K = std::string or TextEnum: a JSON object, members in
//                               document order, the first of equal names wins; an array
//                               fails "JSON Parsing error - not a map" ("... not an
//                               unordered map"). Integer K reads the leading decimal
//                               integer of each name and reports an assertion per member.
//   std::variant<Ts...>         the first alternative, in order, that reads the value
//                               (each attempt from the same place); none:
//                               "JSON Parsing failed - no valid variant"
//   record (has loadJson)       a JSON object (an array reads as an object without members)
//   value type with readJsonValue(JsonInputArchive&, V&) in its namespace: that function
//                               reads one value at the pending name / current position
// Optional values: optional.h. Texts of failures are cereal's and RapidJSON's
// own, e.g. "JSON Parsing failed - provided NVP (ttChat) not found",
// "rapidjson internal assertion failure: IsString()",
// "rapidjson internal assertion failure: data_.f.flags & kInt64Flag".
//
// writeField(ar, key, value) writes the key and the value (lists as arrays;
// maps as objects in the map's order; records as nested objects; enumerations
// as their text, "UNKNOWN" outside the table; a variant as its alternative
// alone, monostate as null; value types with writeJsonValue(JsonOutputArchive&,
// const V&) through it). Compact text of a whole record: compact_json.h.
//
// InputNode enters a nested object or array for hand-written readers and
// always leaves it again, also when a read inside throws, so that a failure
// inside an optional member never leaves the archive inside the failed value.
// Do not call startNode/finishNode of the archive directly.
//
// An archive belongs to one thread at a time.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "vadiz/meta/archive_cursor.h"
#include "vadiz/meta/enum_text.h"
#include "vadiz/meta/struct_cerealization_error.h"

namespace vadiz::meta {

using JsonInputArchive = cereal::JSONInputArchive;
using JsonOutputArchive = cereal::JSONOutputArchive;

inline constexpr const char* kNotAMapText = "JSON Parsing error - not a map";
inline constexpr const char* kNotAnUnorderedMapText = "JSON Parsing error - not an unordered map";
inline constexpr const char* kNoValidVariantText = "JSON Parsing failed - no valid variant";
inline constexpr const char* kNotAnArrayText = "rapidjson internal assertion failure: IsArray()";

// Enters the value under `key` (or, with a null key, the value at the current
// position: the next array element or object member) as a node, and leaves it
// on destruction. An object is entered normally; an array is entered as a list
// of elements (and reads as an object without members); any other value fails
// with "rapidjson internal assertion failure: IsObject()".
class InputNode {
public:
  explicit InputNode(JsonInputArchive& ar, const char* key = nullptr) : m_ar(ar) {
    if (key != nullptr) ar.setNextName(key);
    ar.startNode();
  }
  ~InputNode() { m_ar.finishNode(); }
  InputNode(const InputNode&) = delete;
  InputNode& operator=(const InputNode&) = delete;

  // Whether the entered value is an array.
  bool isArray() const { return currentNode(m_ar).IsArray(); }

  // Number of elements of an entered array; an object fails with
  // "rapidjson internal assertion failure: IsArray()".
  std::size_t arraySize() const {
    cereal::size_type size = 0;
    m_ar.loadSize(size);
    return static_cast<std::size_t>(size);
  }

  // Name of the object member at the reading position; null at the end of the
  // object and for arrays.
  const char* currentName() const { return m_ar.getNodeName(); }

private:
  JsonInputArchive& m_ar;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};

template <class T>
struct IsUnorderedMap : std::false_type {};
template <class K, class V, class H, class E, class A>
struct IsUnorderedMap<std::unordered_map<K, V, H, E, A>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class>
inline constexpr bool kAlwaysFalse = false;

template <class T>
concept JsonLeaf = std::is_same_v<T, std::string> || std::is_same_v<T, std::nullptr_t> || std::is_arithmetic_v<T>;

template <class T>
concept CustomValueIn = requires(JsonInputArchive& ar, T& v) {
  readJsonValue(ar, v);
};
template <class T>
concept CustomValueOut = requires(JsonOutputArchive& ar, const T& v) {
  writeJsonValue(ar, v);
};
template <class T>
concept RecordIn = requires(JsonInputArchive& ar, T& v) {
  loadJson(ar, v);
};
template <class T>
concept RecordOut = requires(JsonOutputArchive& ar, const T& v) {
  saveJson(ar, v);
};

template <class K>
concept IntegerKey = std::is_integral_v<K> && !std::is_same_v<K, bool>;

// Reports, through the call core's assertion handler, that a map with integer
// keys was read from JSON (it is never meant to be).
void reportIntegerKeyedMap(bool unordered);

// The leading decimal integer of a member name: an optional sign, then
// digits; no digits give 0.
template <IntegerKey K>
K integerFromName(const char* name) {
  bool negative = false;
  if (*name == '+' || *name == '-') negative = *name++ == '-';
  const char* last = name;
  while (*last >= '0' && *last <= '9') ++last;
  std::uint64_t magnitude = 0;
  if (std::from_chars(name, last, magnitude).ec != std::errc()) return K{};
  return negative ? static_cast<K>(0 - magnitude) : static_cast<K>(magnitude);
}

template <class K>
K mapKeyFromName(const char* name, bool unordered) {
  if constexpr (std::is_same_v<K, std::string>) {
    return K(name);
  } else if constexpr (TextEnum<K>) {
    return enumFromText<K>(name);
  } else if constexpr (IntegerKey<K>) {
    reportIntegerKeyedMap(unordered);
    return integerFromName<K>(name);
  } else {
    static_assert(kAlwaysFalse<K>, "map keys are texts, text enumerations or integers");
  }
}

// The member name of a key; `storage` keeps a converted name alive.
template <class K>
const char* mapKeyName(const K& key, std::string& storage) {
  if constexpr (std::is_same_v<K, std::string>) {
    return key.c_str();
  } else if constexpr (TextEnum<K>) {
    return enumToText(key).data();
  } else if constexpr (IntegerKey<K>) {
    storage = std::to_string(key);
    return storage.c_str();
  } else {
    static_assert(kAlwaysFalse<K>, "map keys are texts, text enumerations or integers");
  }
}

}  // namespace detail

// Reads one value at the pending name (set by readField) or, without one, at
// the current position. Failures are raised as cereal::Exception; readField
// converts them.
template <class T>
void readValue(JsonInputArchive& ar, T& value);

template <class T, class A>
void readList(JsonInputArchive& ar, std::vector<T, A>& list) {
  std::optional<InputNode> node;
  try {
    node.emplace(ar);
  } catch (const cereal::RapidJSONException&) {
    throw cereal::RapidJSONException(kNotAnArrayText);  // a scalar where a list belongs
  }
  const std::size_t size = node->arraySize();
  list.clear();
  list.resize(size);
  for (auto& element : list) readValue(ar, element);
}

// std::map or std::unordered_map.
template <class Map>
void readMap(JsonInputArchive& ar, Map& map) {
  constexpr bool kUnordered = detail::IsUnorderedMap<Map>::value;
  InputNode node(ar);
  if (node.isArray()) throw cereal::Exception(kUnordered ? kNotAnUnorderedMapText : kNotAMapText);
  map.clear();
  while (const char* name = node.currentName()) {
    auto key = detail::mapKeyFromName<typename Map::key_type>(name, kUnordered);
    typename Map::mapped_type entry{};
    readValue(ar, entry);
    map.emplace(std::move(key), std::move(entry));  // the first of two equal names wins
  }
}

namespace detail {

template <std::size_t I, class Variant>
bool tryAlternative(JsonInputArchive& ar, Variant& value, const ArchivePosition& start) {
  try {
    std::variant_alternative_t<I, Variant> read{};
    readValue(ar, read);
    value.template emplace<I>(std::move(read));
    return true;
  } catch (const cereal::Exception&) {
    rewindArchive(ar, start);  // the next alternative reads the same value again
    return false;
  }
}

template <class Variant, std::size_t... I>
bool readAnyAlternative(JsonInputArchive& ar, Variant& value, std::index_sequence<I...>) {
  const ArchivePosition start = archivePosition(ar);
  return (tryAlternative<I>(ar, value, start) || ...);
}

}  // namespace detail

template <class... Ts>
void readVariant(JsonInputArchive& ar, std::variant<Ts...>& value) {
  if (!detail::readAnyAlternative(ar, value, std::index_sequence_for<Ts...>{})) {
    ar.setNextName(nullptr);
    throw cereal::Exception(kNoValidVariantText);
  }
}

template <class T>
void readValue(JsonInputArchive& ar, T& value) {
  if constexpr (detail::CustomValueIn<T>) {
    readJsonValue(ar, value);
  } else if constexpr (detail::JsonLeaf<T>) {
    static_assert(!std::is_same_v<T, long long> || std::is_same_v<T, std::int64_t>, "use std::int64_t");
    ar.loadValue(value);
  } else if constexpr (std::is_same_v<T, std::monostate>) {
    std::nullptr_t null = nullptr;
    ar.loadValue(null);
  } else if constexpr (TextEnum<T>) {
    std::string text;
    ar.loadValue(text);
    value = enumFromText<T>(text);
  } else if constexpr (detail::IsVector<T>::value) {
    readList(ar, value);
  } else if constexpr (detail::IsMap<T>::value || detail::IsUnorderedMap<T>::value) {
    readMap(ar, value);
  } else if constexpr (detail::IsVariant<T>::value) {
    readVariant(ar, value);
  } else if constexpr (detail::RecordIn<T>) {
    InputNode node(ar);
    loadJson(ar, value);
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no JSON reader for this type: add loadJson or readJsonValue");
  }
}

// For readers of value types that hold one of several JSON kinds (a JSON
// value, a nullable id): reads the value at the pending name / current
// position as T when it has T's JSON kind and returns true; returns false and
// stays on the same value when it has another kind, so the next kind can be
// tried without a name. A missing key still fails with the not-found error.
//   if (tryReadValue(ar, nothing)) ... else if (tryReadValue(ar, number)) ...
template <class T>
bool tryReadValue(JsonInputArchive& ar, T& value) {
  static_assert(detail::JsonLeaf<T> || TextEnum<T>, "only scalar kinds can be tried");
  try {
    readValue(ar, value);
    return true;
  } catch (const cereal::RapidJSONException&) {
    ar.setNextName(nullptr);
    return false;
  }
}

// The per-field step for a required key.
template <class T>
void readField(JsonInputArchive& ar, const char* key, T& value) {
  try {
    ar.setNextName(key);
    readValue(ar, value);
  } catch (const StructCerealizationError&) {
    throw;
  } catch (const cereal::Exception& e) {
    throw StructCerealizationError(e.what());
  }
}

// Writes one value under the pending name (or as the next array element).
template <class T>
void writeValue(JsonOutputArchive& ar, const T& value) {
  if constexpr (detail::CustomValueOut<T>) {
    writeJsonValue(ar, value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    ar.writeName();
    ar.saveValue(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    ar.writeName();
    ar.saveValue(value);
  } else if constexpr (std::is_same_v<T, std::nullptr_t> || std::is_same_v<T, std::monostate>) {
    ar.writeName();
    ar.saveValue(nullptr);
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    ar.writeName();
    if constexpr (sizeof(T) <= sizeof(int)) {
      ar.saveValue(static_cast<int>(value));
    } else {
      ar.saveValue(static_cast<std::int64_t>(value));
    }
  } else if constexpr (std::is_integral_v<T>) {
    ar.writeName();
    if constexpr (sizeof(T) <= sizeof(unsigned)) {
      ar.saveValue(static_cast<unsigned>(value));
    } else {
      ar.saveValue(static_cast<std::uint64_t>(value));
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    ar.writeName();
    ar.saveValue(static_cast<double>(value));
  } else if constexpr (TextEnum<T>) {
    ar.writeName();
    ar.saveValue(enumToText(value).data());
  } else if constexpr (detail::IsVector<T>::value) {
    ar.startNode();
    ar.makeArray();
    for (const auto& element : value) writeValue(ar, element);
    ar.finishNode();
  } else if constexpr (detail::IsMap<T>::value || detail::IsUnorderedMap<T>::value) {
    ar.startNode();
    std::string name;
    for (const auto& [key, entry] : value) {
      ar.setNextName(detail::mapKeyName(key, name));
      writeValue(ar, entry);
    }
    ar.finishNode();
  } else if constexpr (detail::IsVariant<T>::value) {
    if (value.valueless_by_exception()) throw cereal::Exception("JSON writing failed - valueless variant");
    std::visit([&ar](const auto& alternative) { writeValue(ar, alternative); }, value);
  } else if constexpr (detail::RecordOut<T>) {
    ar.startNode();
    saveJson(ar, value);
    ar.finishNode();
  } else {
    static_assert(detail::kAlwaysFalse<T>, "no JSON writer for this type: add saveJson or writeJsonValue");
  }
}

// The per-field step when writing: key, then value; failures become
// StructCerealizationError with the same text.
template <class T>
void writeField(JsonOutputArchive& ar, const char* key, const T& value) {
  try {
    ar.setNextName(key);
    writeValue(ar, value);
  } catch (const StructCerealizationError&) {
    throw;
  } catch (const cereal::Exception& e) {
    throw StructCerealizationError(e.what());
  }
}

}  // namespace vadiz::meta
