#pragma once

// Small records that exercise every kind of field the mapping supports.

#include <cereal/archives/json.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/meta/enum_text.h"
#include "vadiz/meta/json_archive.h"

namespace vadiz::meta::testing {

enum class Color : std::uint8_t { UNKNOWN = 0, RED = 1, GREEN = 2, DARK_BLUE = 3 };

constexpr auto enumTexts(Color) {
  return std::array{EnumText{Color::RED, "RED"}, EnumText{Color::GREEN, "GREEN"},
                    EnumText{Color::DARK_BLUE, "DARK_BLUE"}};
}

struct Inner {
  std::int64_t id = 0;
  std::optional<std::string> label;
  bool operator==(const Inner&) const = default;
};

inline void loadJson(JsonInputArchive& ar, Inner& r) {
  readField(ar, "id", r.id);
  readField(ar, "label", r.label);
}
inline void saveJson(JsonOutputArchive& ar, const Inner& r) {
  writeField(ar, "id", r.id);
  writeField(ar, "label", r.label);
}

struct Empty {};
inline void saveJson(JsonOutputArchive&, const Empty&) {}

struct Everything {
  std::string text;
  std::int64_t big = 0;
  std::int32_t medium = 0;
  std::uint32_t unsignedMedium = 0;
  std::int8_t tiny = 0;
  bool flag = false;
  float ratio = 0;
  Color color = Color::UNKNOWN;
  std::vector<std::string> names;
  std::map<std::string, std::string> state;
  std::map<Color, std::vector<Color>> byColor;
  Inner inner;
  std::vector<Inner> inners;
  std::optional<bool> maybeFlag;
  std::optional<std::int8_t> maybeTiny;
  std::optional<std::int32_t> maybeMedium;
  std::optional<std::int64_t> maybeBig;
  std::optional<std::string> maybeText;
  std::optional<std::vector<std::string>> maybeNames;
  std::optional<Inner> maybeInner;
  std::optional<std::map<std::string, std::int32_t>> maybeCodes;
  std::optional<Color> maybeColor;
  bool operator==(const Everything&) const = default;
};

inline void loadJson(JsonInputArchive& ar, Everything& r) {
  readField(ar, "text", r.text);
  readField(ar, "big", r.big);
  readField(ar, "medium", r.medium);
  readField(ar, "unsignedMedium", r.unsignedMedium);
  readField(ar, "tiny", r.tiny);
  readField(ar, "flag", r.flag);
  readField(ar, "ratio", r.ratio);
  readField(ar, "color", r.color);
  readField(ar, "names", r.names);
  readField(ar, "state", r.state);
  readField(ar, "byColor", r.byColor);
  readField(ar, "inner", r.inner);
  readField(ar, "inners", r.inners);
  readField(ar, "maybeFlag", r.maybeFlag);
  readField(ar, "maybeTiny", r.maybeTiny);
  readField(ar, "maybeMedium", r.maybeMedium);
  readField(ar, "maybeBig", r.maybeBig);
  readField(ar, "maybeText", r.maybeText);
  readField(ar, "maybeNames", r.maybeNames);
  readField(ar, "maybeInner", r.maybeInner);
  readField(ar, "maybeCodes", r.maybeCodes);
  readField(ar, "maybeColor", r.maybeColor);
}

inline void saveJson(JsonOutputArchive& ar, const Everything& r) {
  writeField(ar, "text", r.text);
  writeField(ar, "big", r.big);
  writeField(ar, "medium", r.medium);
  writeField(ar, "unsignedMedium", r.unsignedMedium);
  writeField(ar, "tiny", r.tiny);
  writeField(ar, "flag", r.flag);
  writeField(ar, "ratio", r.ratio);
  writeField(ar, "color", r.color);
  writeField(ar, "names", r.names);
  writeField(ar, "state", r.state);
  writeField(ar, "byColor", r.byColor);
  writeField(ar, "inner", r.inner);
  writeField(ar, "inners", r.inners);
  writeField(ar, "maybeFlag", r.maybeFlag);
  writeField(ar, "maybeTiny", r.maybeTiny);
  writeField(ar, "maybeMedium", r.maybeMedium);
  writeField(ar, "maybeBig", r.maybeBig);
  writeField(ar, "maybeText", r.maybeText);
  writeField(ar, "maybeNames", r.maybeNames);
  writeField(ar, "maybeInner", r.maybeInner);
  writeField(ar, "maybeCodes", r.maybeCodes);
  writeField(ar, "maybeColor", r.maybeColor);
}

}  // namespace vadiz::meta::testing
