#pragma once

// Wire texts of one-byte enumerations: value -> upper-case text and back.
//
// Declare the table next to the enumeration, in the enumeration's own
// namespace, as a function found by argument-dependent lookup (the argument
// only selects the overload; list the non-zero values, 0 is always UNKNOWN):
//
//   enum class HangupReason : std::uint8_t { UNKNOWN = 0, CANCELED = 1, ... };
//   constexpr auto enumTexts(HangupReason) {
//     return std::array{vadiz::meta::EnumText{HangupReason::CANCELED, "CANCELED"}, ...};
//   }
//
// Then:
//   vadiz::meta::enumToText(HangupReason::BUSY)           -> "BUSY"
//   vadiz::meta::enumToText(static_cast<HangupReason>(99)) -> "UNKNOWN"
//   vadiz::meta::enumFromText<HangupReason>("BUSY")       -> HangupReason::BUSY
//   vadiz::meta::enumFromText<HangupReason>("busy")       -> HangupReason{0}
//
// Every enumeration with such a table is read and written as its text by the
// field readers and writers of json_archive.h. The text-to-value table is a
// hash map built once, on first use (thread-safe), and kept for the whole run;
// lookups are exact and case-sensitive and never fail. Texts must be string
// literals (they are handed out as null-terminated views). Any thread.

#include <string_view>
#include <type_traits>
#include <unordered_map>

namespace vadiz::meta {

inline constexpr std::string_view kUnknownEnumText = "UNKNOWN";

template <class E>
struct EnumText {
  E value;
  std::string_view text;
};

template <class E>
EnumText(E, const char*) -> EnumText<E>;

// An enumeration whose wire texts are declared through enumTexts(E).
template <class E>
concept TextEnum = std::is_enum_v<E> && requires(E e) {
  {enumTexts(e)};
};

template <TextEnum E>
constexpr std::string_view enumToText(E value) {
  for (const auto& entry : enumTexts(E{})) {
    if (entry.value == value) return entry.text;
  }
  return kUnknownEnumText;
}

template <TextEnum E>
E enumFromText(std::string_view text) {
  // Built once and never destroyed before the last reader is done with it.
  static const auto* const table = [] {
    auto* map = new std::unordered_map<std::string_view, E>();
    for (const auto& entry : enumTexts(E{})) {
      if (entry.value != E{}) map->emplace(entry.text, entry.value);
    }
    return map;
  }();
  const auto it = table->find(text);
  return it == table->end() ? E{} : it->second;
}

}  // namespace vadiz::meta
