#include "vadiz/participant_roles.h"

#include <ostream>

#include <fmt/format.h>

namespace vadiz {

std::string toString(const ParticipantRoles& roles, bool plural) {
    const std::string_view suffix = plural ? "s" : "";
    if (!roles.admin && !roles.creator) return fmt::format("regular user{}", suffix);
    std::vector<std::string> words;
    if (roles.creator) words.emplace_back("creator");
    if (roles.admin) words.push_back(fmt::format("admin{}", suffix));
    return joinStrings(words, ",");
}

std::string joinStrings(const std::vector<std::string>& items, std::string_view separator) {
    if (items.empty()) return {};
    std::size_t length = separator.size() * (items.size() - 1);
    for (const auto& item : items) length += item.size();
    std::string result;
    result.reserve(length);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i != 0) result.append(separator);
        result.append(items[i]);
    }
    return result;
}

std::size_t hash_value(const ParticipantRoles& roles) {
    return (roles.admin ? 1u : 0u) ^ (roles.creator ? 2u : 0u);
}

std::ostream& operator<<(std::ostream& os, const ParticipantRoles& roles) { return os << toString(roles, false); }

}  // namespace vadiz
