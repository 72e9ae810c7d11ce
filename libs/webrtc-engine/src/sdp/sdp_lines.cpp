#include "sdp/sdp_lines.h"

#include <utility>

namespace webrtc_engine {

std::vector<std::string_view> SdpLines::Split(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

std::vector<std::string_view> SdpLines::Fields(std::string_view text) {
  std::vector<std::string_view> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    tokens.push_back(text.substr(start, end - start));
    pos = end;
  }
  return tokens;
}

std::optional<std::string_view> SdpLines::AttributeValue(std::string_view line, std::string_view name) {
  if (!line.starts_with("a=")) return std::nullopt;
  line.remove_prefix(2);
  if (!line.starts_with(name)) return std::nullopt;
  line.remove_prefix(name.size());
  if (line.empty()) return std::string_view();
  if (line.front() != ':') return std::nullopt;
  return line.substr(1);
}

bool SdpLines::Fail(webrtc::SdpParseError* error, std::string_view line, std::string description) {
  if (error != nullptr) {
    error->line = std::string(line);
    error->description = std::move(description);
  }
  return false;
}

}  // namespace webrtc_engine
