#include "vadiz/encoded_conversation_params.h"

#include <charconv>
#include <vector>

#include <spdlog/spdlog.h>

namespace vadiz {

namespace {

std::optional<std::int32_t> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<EncodedConversationParams> parseEncodedConversationParams(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto colon = text.find(':', start);
        const auto piece = text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    if (pieces.size() != 2) {
        spdlog::warn("Failed to split conversation params string");
        return std::nullopt;
    }
    const auto size = parseDecimal(pieces[0]);
    if (!size) {
        return std::nullopt;
    }
    return EncodedConversationParams{std::string(pieces[1]), *size};
}

}  // namespace vadiz
