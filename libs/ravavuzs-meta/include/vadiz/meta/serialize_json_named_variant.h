#pragma once

// A closed choice between records, written as an object that names the
// alternative under one key and holds its value under another:
//
//   {"name": "RNNAEC", "config": {...}}
//
//   using Choice = std::variant<RNNAecConfig, AEC3Config, Unknown>;
//   constexpr vadiz::meta::NamedVariantTags<Choice> kTags{{"RNNAEC", "AEC3", ""}};
//   vadiz::meta::readNamedVariant(ar, choice, kTags, "name", "config");
//   vadiz::meta::writeNamedVariant(ar, choice, kTags, "name", "config");
//
// The tag table gives each alternative its name, in the variant's order; an
// empty tag marks the alternative that keeps a name this program does not
// know (no record, but built from the name text: struct Unknown { std::string
// name; }), so a newer peer's choice reads without error. Tags compare
// exactly, byte by byte.
//
// Reading (the choice's object is the archive's current node): the name is
// required and must be a string. A known name replaces the choice by a fresh
// value of its alternative (every field at its default) and reads the value
// key into it: required, an object (an array reads as an object without
// members). An unknown name makes the choice the untagged alternative holding
// the name; the value key is then not read at all. Failures are
// vadiz::StructCerealizationError with the archive's text; with no untagged
// alternative an unknown name fails with "JSON Parsing failed - unknown name (<name>)".
//
// Writing: a tagged alternative writes the name, then the value as an object
// (a value with nothing set as {}); the untagged alternative has no name to
// write and writes nothing. Stateless; the caller's thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "vadiz/meta/serialize_json_std.h"

namespace vadiz::meta {

template <class Variant>
struct NamedVariantTags;

template <class... Ts>
struct NamedVariantTags<std::variant<Ts...>> {
  std::array<std::string_view, sizeof...(Ts)> tags;

  // The tag of an alternative index; none for the untagged one or an index out of range.
  constexpr std::optional<std::string_view> tagOf(std::size_t index) const {
    if (index >= tags.size() || tags[index].empty()) return std::nullopt;
    return tags[index];
  }

  // The alternative index of a tag; none for an unknown (or empty) tag.
  constexpr std::optional<std::size_t> indexOf(std::string_view tag) const {
    if (tag.empty()) return std::nullopt;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i] == tag) return i;
    }
    return std::nullopt;
  }

  // The alternative that keeps unknown names, if any.
  constexpr std::optional<std::size_t> untaggedIndex() const {
    for (std::size_t i = 0; i < tags.size(); ++i) {
      if (tags[i].empty()) return i;
    }
    return std::nullopt;
  }
};

namespace detail {

// Runs f(std::integral_constant<std::size_t, I>) for the run-time index I.
template <std::size_t N, class F, std::size_t... I>
void withIndex(std::size_t index, F&& f, std::index_sequence<I...>) {
  ((index == I ? (f(std::integral_constant<std::size_t, I>{}), true) : false) || ...);
}

template <class T>
concept FromNameText = requires(std::string name) {
  T{std::move(name)};
};

}  // namespace detail

// Replaces `value` by a fresh value of the alternative tagged `tag`; false,
// and nothing changed, for an unknown tag.
template <class... Ts>
bool emplaceNamedAlternative(const NamedVariantTags<std::variant<Ts...>>& tags, std::string_view tag,
                             std::variant<Ts...>& value) {
  const auto index = tags.indexOf(tag);
  if (!index) return false;
  detail::withIndex<sizeof...(Ts)>(
      *index, [&value](auto i) { value.template emplace<decltype(i)::value>(); }, std::index_sequence_for<Ts...>{});
  return true;
}

template <class... Ts>
void readNamedVariant(JsonInputArchive& ar, std::variant<Ts...>& value,
                      const NamedVariantTags<std::variant<Ts...>>& tags, const char* nameKey,
                      const char* valueKey) {
  std::string name;
  readField(ar, nameKey, name);
  if (const auto index = tags.indexOf(name)) {
    detail::withIndex<sizeof...(Ts)>(
        *index,
        [&](auto i) {
          auto& alternative = value.template emplace<decltype(i)::value>();
          if constexpr (detail::RecordIn<std::decay_t<decltype(alternative)>>) readField(ar, valueKey, alternative);
        },
        std::index_sequence_for<Ts...>{});
    return;
  }
  bool kept = false;
  if (const auto untagged = tags.untaggedIndex()) {
    detail::withIndex<sizeof...(Ts)>(
        *untagged,
        [&](auto i) {
          using Alternative = std::variant_alternative_t<decltype(i)::value, std::variant<Ts...>>;
          // Only the keeper of names is built from the name; the tagged alternatives are records.
          if constexpr (!detail::RecordIn<Alternative> && detail::FromNameText<Alternative>) {
            value.template emplace<decltype(i)::value>(Alternative{std::move(name)});
            kept = true;
          }
        },
        std::index_sequence_for<Ts...>{});
  }
  if (!kept) throw StructCerealizationError("JSON Parsing failed - unknown name (" + name + ")");
}

template <class... Ts>
void writeNamedVariant(JsonOutputArchive& ar, const std::variant<Ts...>& value,
                       const NamedVariantTags<std::variant<Ts...>>& tags, const char* nameKey,
                       const char* valueKey) {
  if (value.valueless_by_exception()) return;
  const auto tag = tags.tagOf(value.index());
  if (!tag) return;  // the untagged alternative has no name to write
  writeField(ar, nameKey, std::string(*tag));
  std::visit(
      [&](const auto& alternative) {
        using Alternative = std::decay_t<decltype(alternative)>;
        if constexpr (detail::RecordOut<Alternative>) writeField(ar, valueKey, alternative);
      },
      value);
}

}  // namespace vadiz::meta
