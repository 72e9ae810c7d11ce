#pragma once

// A received JSON text parsed once into a document, checked on the way, and
// the input archive that walks it.
//
//   vadiz::meta::JsonTextReader reader(text);     // throws cereal::Exception on bad text
//   loadJson(reader.archive(), record);
//
//   vadiz::meta::JsonBody body(text);             // the document alone
//   vadiz::meta::JsonTextReader reader(std::move(body));
//
// The text must be one well-formed JSON document nested at most kMaxJsonDepth
// arrays/objects deep, so hostile input cannot exhaust the stack of the
// recursive readers; the parse itself is iterative and reads straight from
// memory. Numbers are converted by us, not by RapidJSON 1.1.0's full-precision
// conversion, which has undefined behaviour off its fast path ("0e308", 20+
// digit mantissas, exponents near -340): an integer that fits 64 bits stays
// an integer, every other number becomes the nearest double, a value below
// 1e-300 in magnitude becomes 0.0 of its sign, and a number beyond the double
// range is refused. NaN, Infinity and -Infinity are accepted as RapidJSON
// writes them. Any thread; a body and a reader belong to one thread.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace vadiz::meta {

inline constexpr std::size_t kMaxJsonDepth = 128;

class JsonBody {
public:
  // Throws cereal::Exception with the reason the text is refused, for example
  // "Invalid value. (offset 0)" or "JSON nested deeper than 128 levels (offset 128)".
  explicit JsonBody(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
  JsonBody(JsonBody&&) noexcept = default;
  JsonBody& operator=(JsonBody&&) noexcept = default;

  // The reason `text` would be refused, or nothing when it parses.
  static std::optional<std::string> check(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

  const rapidjson::Document& document() const { return m_document; }
  rapidjson::Document& document() { return m_document; }

private:
  rapidjson::Document m_document;
};

// A JSON input archive over a parsed body. The root must be an object (or an
// array, in which no key is found).
class JsonTextReader {
public:
  // Throws cereal::Exception with JsonBody's reason for a refused text, and
  // cereal::RapidJSONException "... IsObject()" for a scalar root.
  explicit JsonTextReader(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);
  explicit JsonTextReader(JsonBody body);
  JsonTextReader(const JsonTextReader&) = delete;
  JsonTextReader& operator=(const JsonTextReader&) = delete;

  cereal::JSONInputArchive& archive() { return m_archive; }

private:
  // cereal's archive only opens over a stream it parses itself: it is given an
  // empty object and then the body's document.
  std::istringstream m_placeholder;
  cereal::JSONInputArchive m_archive;
};

}  // namespace vadiz::meta
