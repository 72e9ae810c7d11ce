#pragma once

#include <string_view>

namespace vadiz::config {

// Whether JSON text holds a number literal that the system's RapidJSON (1.1.0)
// cannot read safely in full-precision mode, which is how cereal parses: long
// mantissas and extreme exponents index past its power tables or hand zero to
// clz. We refuse such text before parsing; real documents never carry them.
// Lexical only (strings are skipped); the text need not be valid JSON.
bool containsRiskyJsonNumber(std::string_view text);

}  // namespace vadiz::config
