#pragma once

// The one error type of every JSON mapping step of signaling messages and
// configuration records.
//
//   try { vadiz::meta::readField(ar, "sequence", m.sequence); }
//   catch (const vadiz::StructCerealizationError& e) { spdlog::error("{}", e.what()); }
//
// It carries the JSON library's text of the innermost failure unchanged (for a
// missing key: "JSON Parsing failed - provided NVP (<key>) not found") and no
// field path. Because it is a cereal::Exception, an error raised inside a
// nested record passes through the field step of every enclosing record as it
// is. A plain value, safe to throw and catch on any thread.

// cereal redefines RAPIDJSON_ASSERT; it must be seen before any RapidJSON header.
#include <cereal/archives/json.hpp>

#include <string>

namespace vadiz {

class StructCerealizationError : public cereal::Exception {
public:
  explicit StructCerealizationError(const std::string& message) : cereal::Exception(message) {}
  explicit StructCerealizationError(const char* message) : cereal::Exception(message) {}
};

}  // namespace vadiz
