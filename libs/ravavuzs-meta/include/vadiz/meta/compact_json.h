#pragma once

// Compact JSON text in and out.
//
//   std::string text = vadiz::meta::toCompactJson(command);   // saveJson at the root
//   // -> {"command":"hangup","sequence":2,"reason":"OBSOLETE_CLIENT"}
//
//   if (auto error = vadiz::meta::checkJsonText(text)) spdlog::error("{}", *error);
//
//   vadiz::meta::JsonTextReader reader(text);   // throws cereal::Exception on bad text
//   loadJson(reader.archive(), record);
//
// Compact means no spaces and no line breaks outside strings; keys keep the
// order in which saveJson writes them; numbers are rendered as RapidJSON
// renders them. Incoming text is parsed and checked by JsonBody (json_body.h),
// which also defines JsonTextReader. Any thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "vadiz/meta/json_archive.h"
#include "vadiz/meta/json_body.h"

namespace vadiz::meta {

// Drops the whitespace outside strings from JSON text.
std::string compactJsonText(std::string_view text);

// Checks that `text` is one JSON document (with the same grammar that the
// archive's parser accepts) nested at most `maxDepth` arrays/objects deep,
// with every number inside the double range. Returns the reason when it is
// not, e.g. "Invalid value. (offset 0)".
std::optional<std::string> checkJsonText(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

// Writes a record (anything with saveJson) as one compact JSON object.
template <class T>
std::string toCompactJson(const T& record) {
  std::ostringstream out;
  {
    JsonOutputArchive ar(out, JsonOutputArchive::Options::NoIndent());
    saveJson(ar, record);
  }
  std::string text = compactJsonText(out.str());
  return text.empty() ? std::string("{}") : text;  // nothing written: an empty object
}

}  // namespace vadiz::meta
