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
// renders them. Incoming text is checked before cereal parses it: it must be
// one well-formed JSON document nested at most kMaxJsonDepth levels deep, so
// hostile input cannot exhaust the stack of the recursive readers. Numbers
// that would take RapidJSON 1.1.0's full-precision conversion off its exact
// fast path (where it has undefined behaviour: "0e308", 20+ digit mantissas,
// exponents near -340) are handed to the archive as the shortest text of the
// same double, values below 1e-300 as 0.0; a number beyond the double range
// is refused. Any thread; a reader belongs to one thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "vadiz/meta/json_archive.h"

namespace vadiz::meta {

inline constexpr std::size_t kMaxJsonDepth = 128;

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

// A JSON input archive over a text. The root must be an object (or array).
class JsonTextReader {
public:
  // Throws cereal::Exception with checkJsonText's reason for malformed text,
  // and cereal::RapidJSONException for a root that is neither object nor array.
  explicit JsonTextReader(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
  JsonTextReader(const JsonTextReader&) = delete;
  JsonTextReader& operator=(const JsonTextReader&) = delete;

  JsonInputArchive& archive() { return m_archive; }

private:
  std::istringstream m_stream;
  JsonInputArchive m_archive;
};

}  // namespace vadiz::meta
