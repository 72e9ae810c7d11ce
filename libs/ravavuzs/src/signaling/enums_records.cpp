#include "vadiz/signaling/enums_records.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace vadiz::signaling {
namespace {

// Kept apart from the key module's printable names: the server spells the
// types its own way, and an unknown type is "UNKNOWN", never an empty text.
constexpr std::array<std::string_view, 4> kExternalIdTypeTexts{"UNKNOWN", "Orbo", "ANONYM", "NUVIO"};

} // namespace

std::string_view externalIdTypeText(vadiz::ExternalIdType value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < kExternalIdTypeTexts.size() ? kExternalIdTypeTexts[index] : kExternalIdTypeTexts[0];
}

vadiz::ExternalIdType externalIdTypeFromText(std::string_view text)
{
    // Built once on first use (thread-safe) and kept for the whole run.
    static const auto* const table = [] {
        auto* map = new std::unordered_map<std::string_view, vadiz::ExternalIdType>();
        for (std::size_t i = 1; i < kExternalIdTypeTexts.size(); ++i) {
            map->emplace(kExternalIdTypeTexts[i], static_cast<vadiz::ExternalIdType>(i));
        }
        return map;
    }();
    const auto it = table->find(text);
    return it == table->end() ? vadiz::ExternalIdType{} : it->second;
}

} // namespace vadiz::signaling
