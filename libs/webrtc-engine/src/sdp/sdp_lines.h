#pragma once

// Small readers of SDP text shared by the description summary and the
// parser: lines without their ends, space-separated fields, an attribute's
// value, and filling a parse error. Stateless; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/jsep.h"

namespace webrtc_engine {

class SdpLines {
public:
  // Split at LF, a trailing CR dropped from each line; a text ending in a
  // line end gives no empty last line.
  static std::vector<std::string_view> Split(std::string_view text);
  // The fields between runs of spaces.
  static std::vector<std::string_view> Fields(std::string_view text);
  // The attribute's value after "a=<name>:" ("" for a bare "a=<name>"), or
  // nullopt when the line is another attribute.
  static std::optional<std::string_view> AttributeValue(std::string_view line, std::string_view name);
  // Fills `error` (when given) and returns false.
  static bool Fail(webrtc::SdpParseError* error, std::string_view line, std::string description);
};

}  // namespace webrtc_engine
