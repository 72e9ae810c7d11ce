#include "vadiz/meta/compact_json.h"

namespace vadiz::meta {

std::string compactJsonText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      out.push_back(c);
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
      out.push_back(c);
    } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::string> checkJsonText(std::string_view text, std::size_t maxDepth) {
  return JsonBody::check(text, maxDepth);
}

}  // namespace vadiz::meta
