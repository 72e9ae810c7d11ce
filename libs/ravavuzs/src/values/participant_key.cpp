#include "vadiz/participant_key.h"

#include <ostream>

#include <fmt/format.h>

#include "decimal_reader.h"
#include "vadiz/common/assert.h"

namespace vadiz {

namespace {

// Our own ASCII test: the part readers see raw network bytes, and the C
// library's isdigit is undefined for negative chars.
bool isdigit(char c) { return c >= '0' && c <= '9'; }

std::uint64_t shifted(std::int8_t value, int shift) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)) << shift;
}

std::uint64_t shifted(ParticipantType type, int shift) { return shifted(static_cast<std::int8_t>(type), shift); }

std::uint64_t shifted(ExternalIdType type, int shift) { return shifted(static_cast<std::int8_t>(type), shift); }

std::uint64_t textHash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::uint64_t valueHash(const OrboUserId::Value& value) {
    // The held alternative's hash combined with its index; none hashes to 0.
    switch (value.index()) {
        case 1:
            return std::hash<std::int64_t>{}(std::get<1>(value)) + 1;
        case 2:
            return textHash(std::get<2>(value)) + 2;
        default:
            return 0;
    }
}

char typeLetter(ParticipantType type) {
    switch (type) {
        case ParticipantType::USER:
            return 'u';
        case ParticipantType::GROUP:
            return 'g';
        default:
            return '?';
    }
}

template <class T>
std::ostream& printText(std::ostream& os, const T& value) {
    return os << toString(value);
}

}  // namespace

std::string_view toString(ParticipantType type) {
    switch (type) {
        case ParticipantType::UNKNOWN:
            return "UNKNOWN";
        case ParticipantType::GROUP:
            return "GROUP";
        case ParticipantType::USER:
            return "USER";
    }
    return {};
}

std::string_view toString(ExternalIdType type) {
    switch (type) {
        case ExternalIdType::UNKNOWN:
            return "UNKNOWN";
        case ExternalIdType::ORBO:
            return "ORBO";
        case ExternalIdType::ANONYM:
            return "ANONYM";
        case ExternalIdType::KALDO:
            return "KALDO";
    }
    return {};
}

// --- OrboUserId ---

OrboUserId::OrboUserId(std::int64_t number) : OrboUserId(Value(number)) {}

OrboUserId::OrboUserId(std::string text) : OrboUserId(Value(std::move(text))) {}

OrboUserId::OrboUserId(Value value) : m_value(std::move(value)), m_hash(valueHash(m_value)) {}

OrboUserId& OrboUserId::operator=(Value value) {
    setValue(std::move(value));
    return *this;
}

void OrboUserId::setValue(Value value) {
    m_value = std::move(value);
    m_hash = valueHash(m_value);
}

bool operator==(const OrboUserId& a, const OrboUserId& b) {
    if (a.m_value.index() != b.m_value.index()) return false;
    switch (a.m_value.index()) {
        case 0:
            return true;
        case 1:
            return std::get<1>(a.m_value) == std::get<1>(b.m_value);
        case 2:
            return a.m_hash == b.m_hash && std::get<2>(a.m_value) == std::get<2>(b.m_value);
        default:
            throw std::bad_variant_access();
    }
}

std::string toString(const OrboUserId& id) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "INVALID";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return fmt::format("{}", value);
            } else {
                return value;
            }
        },
        id.value());
}

std::string toDescription(const OrboUserId& id) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "INVALID ORBO_USER";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return fmt::format("ORBO_USER #{}", value);
            } else {
                return fmt::format("ORBO_USER \"{}\"", value);
            }
        },
        id.value());
}

std::optional<std::int64_t> getNumericId(const OrboUserId& id) {
    if (const auto* number = std::get_if<std::int64_t>(&id.value())) return *number;
    return std::nullopt;
}

ParticipantTypeOrbo getParticipantTypeOrbo(const OrboUserId& id) {
    if (id.isText()) return ParticipantTypeOrbo::Text;
    const auto* number = std::get_if<std::int64_t>(&id.value());
    if (number == nullptr) return ParticipantTypeOrbo::Unclassified;
    const std::int64_t n = *number;
    if (n >= 1 && n <= 1'899'999'999) return ParticipantTypeOrbo::User;
    if (n >= -999'999'999 && n <= -1) return ParticipantTypeOrbo::Community;
    if (n >= -1'899'999'999 && n <= -1'890'000'001) return ParticipantTypeOrbo::HighNegative;
    if (n >= 2'000'000'000) return ParticipantTypeOrbo::LargePositive;
    return ParticipantTypeOrbo::Unclassified;
}

// --- internal keys and tokens ---

std::string toString(const ParticipantKeyInternal& key) {
    if (key.deviceIdx != 0) return fmt::format("{}_#{}_DEV{}", toString(key.type), key.id, key.deviceIdx);
    return fmt::format("{}_#{}", toString(key.type), key.id);
}

std::string toParticipantToken(const ParticipantKeyInternal& key, bool dashSeparator) {
    const char letter = typeLetter(key.type);
    if (key.deviceIdx == 0) return fmt::format("{}{}", letter, key.id);
    return fmt::format("{}{}{}d{}", letter, key.id, dashSeparator ? '-' : ':', key.deviceIdx);
}

bool parseUGToken(std::string_view part, ParticipantKeyInternal& key) {
    // Callers dispatch on the first character; an empty part is checked as a
    // NUL so the report below never reads past the view.
    const std::string_view token = part.empty() ? std::string_view("", 1) : part;
    if (!VADIZ_ASSERT(token[0] == 'u' || token[0] == 'g' || isdigit(token[0]))) return false;
    ParticipantType type = ParticipantType::USER;
    std::string_view digits = token;
    if (token[0] == 'u' || token[0] == 'g') {
        type = token[0] == 'u' ? ParticipantType::USER : ParticipantType::GROUP;
        digits.remove_prefix(1);
    }
    const auto id = values::readWholeDecimal(digits);
    if (!id) return false;
    key.id = *id;
    key.type = type;
    return true;
}

bool parseDToken(std::string_view part, ParticipantKeyInternal& key) {
    const std::string_view token = part.empty() ? std::string_view("", 1) : part;
    if (!VADIZ_ASSERT(token[0] == 'd')) return false;
    const auto device = values::readWholeDecimal(token.substr(1));
    if (!device || *device < -128 || *device > 127) return false;
    key.deviceIdx = static_cast<std::int8_t>(*device);
    return true;
}

std::optional<ParticipantKeyInternal> parseParticipantKeyInternal(std::string_view token) {
    ParticipantKeyInternal key;
    std::string_view rest = token;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string_view part = rest.substr(0, colon);
        if (part.empty()) return std::nullopt;
        const char first = part.front();
        bool ok = false;
        if (first == 'u' || first == 'g' || isdigit(first)) {
            ok = parseUGToken(part, key);
        } else if (first == 'd') {
            ok = parseDToken(part, key);
        }
        if (!ok) return std::nullopt;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return key;
}

// --- external and Orbonet keys ---

std::string toString(const ParticipantKeyExternal& key) {
    if (key.type == ExternalIdType::ORBO) {
        if (key.deviceIdx != 0) return fmt::format("ORBO_USER \"{}\" ({})", key.id, key.deviceIdx);
        return fmt::format("ORBO_USER \"{}\"", key.id);
    }
    if (key.deviceIdx != 0) return fmt::format("{} \"{}\" ({})", toString(key.type), key.id, key.deviceIdx);
    return fmt::format("{} \"{}\"", toString(key.type), key.id);
}

ParticipantKeyOrbo toOrboParticipantKey(const ParticipantKeyExternal& key) {
    if (key.id.empty()) return {};
    ParticipantKeyOrbo result;
    // Leading digits win and the rest is ignored, as the C conversion does; a
    // number too large for 64 bits stays a text id rather than being clamped.
    if (const auto number = values::readDecimalPrefix(key.id)) {
        result.user = OrboUserId(number->value);
    } else {
        result.user = OrboUserId(key.id);
    }
    result.deviceIdx = key.deviceIdx;
    return result;
}

std::string toString(const ParticipantKeyOrbo& key) {
    if (key.deviceIdx != 0) return fmt::format("{} ({})", toDescription(key.user), key.deviceIdx);
    return toDescription(key.user);
}

// --- validity ---

bool isValid(const ParticipantKeyInternal& key) { return static_cast<bool>(key); }
bool isValid(const ParticipantKeyExternal& key) { return static_cast<bool>(key); }
bool isValid(const ParticipantKeyOrbo& key) { return static_cast<bool>(key); }

bool isValid(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> bool {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return false;
            } else {
                return isValid(value);
            }
        },
        key.variant());
}

ParticipantKeyCommon::operator bool() const { return isValid(*this); }

// --- common keys ---

std::string toString(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::string {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return "UNKNOWN";
            } else {
                return toString(value);
            }
        },
        key.variant());
}

std::string toIdString(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, ParticipantKeyInternal>) {
                return fmt::format("{}", value.id);
            } else if constexpr (std::is_same_v<T, ParticipantKeyExternal>) {
                return value.id;
            } else {
                return toString(value.user);
            }
        },
        key.variant());
}

std::optional<std::int64_t> getNumericId(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<T, ParticipantKeyInternal>) {
                return value.id;
            } else if constexpr (std::is_same_v<T, ParticipantKeyExternal>) {
                return values::readWholeDecimal(value.id);
            } else {
                return getNumericId(value.user);
            }
        },
        key.variant());
}

std::int8_t getDeviceIdx(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::int8_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return 0;
            } else {
                return value.deviceIdx;
            }
        },
        key.variant());
}

bool isSameParticipant(const ParticipantKeyCommon& a, const ParticipantKeyCommon& b) {
    if (a.index() != b.index()) return false;
    switch (a.index()) {
        case 0:
            return true;
        case 1:
            return a.internal().id == b.internal().id && a.internal().type == b.internal().type;
        case 2:
            return a.external().type == b.external().type && a.external().id == b.external().id;
        case 3:
            return a.orbo().user == b.orbo().user;
        default:
            throw std::bad_variant_access();
    }
}

ParticipantIdCommon getParticipantId(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> ParticipantIdCommon {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, ParticipantKeyInternal>) {
                return ParticipantIdInternal{value.id, value.type};
            } else if constexpr (std::is_same_v<T, ParticipantKeyExternal>) {
                return ParticipantIdExternal{value.id, value.type};
            } else {
                return value.user;
            }
        },
        key.variant());
}

// --- participant ids ---

std::string toString(const ParticipantIdCommon& id) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "INVALID";
            } else if constexpr (std::is_same_v<T, ParticipantIdInternal>) {
                return fmt::format("{}", value.id);
            } else if constexpr (std::is_same_v<T, ParticipantIdExternal>) {
                return value.id;
            } else {
                return toString(value);
            }
        },
        id.variant());
}

bool isValid(const ParticipantIdCommon& id) {
    return std::visit(
        [](const auto& value) -> bool {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else if constexpr (std::is_same_v<T, ParticipantIdInternal>) {
                return value.id != 0 || value.type != ParticipantType::UNKNOWN;
            } else if constexpr (std::is_same_v<T, ParticipantIdExternal>) {
                return value.type != ExternalIdType::UNKNOWN && !value.id.empty();
            } else {
                return !value.isNone();
            }
        },
        id.variant());
}

ParticipantIdCommon::operator bool() const { return isValid(*this); }

// --- hashes ---

std::size_t hash_value(const ParticipantKeyInternal& key) {
    return static_cast<std::uint64_t>(key.id) ^ shifted(key.type, 28) ^ shifted(key.deviceIdx, 20);
}

std::size_t hash_value(const ParticipantKeyExternal& key) {
    return textHash(key.id) ^ shifted(key.type, 28) ^ shifted(key.deviceIdx, 20);
}

std::size_t hash_value(const OrboUserId& id) { return id.hash(); }

std::size_t hash_value(const ParticipantKeyOrbo& key) { return key.user.hash() ^ shifted(key.deviceIdx, 20); }

std::size_t hash_value(const ParticipantKeyCommon& key) {
    return std::visit(
        [](const auto& value) -> std::size_t {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return 0;
            } else {
                return hash_value(value);
            }
        },
        key.variant());
}

std::size_t hash_value(const ParticipantIdCommon& id) {
    return std::visit(
        [](const auto& value) -> std::size_t {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return 0;
            } else if constexpr (std::is_same_v<T, ParticipantIdInternal>) {
                return static_cast<std::uint64_t>(value.id) ^ shifted(value.type, 28);
            } else if constexpr (std::is_same_v<T, ParticipantIdExternal>) {
                return textHash(value.id) ^ shifted(value.type, 28);
            } else {
                return value.hash();
            }
        },
        id.variant());
}

// --- printing ---

std::ostream& operator<<(std::ostream& os, ParticipantType type) { return printText(os, type); }
std::ostream& operator<<(std::ostream& os, ExternalIdType type) { return printText(os, type); }
std::ostream& operator<<(std::ostream& os, const ParticipantKeyInternal& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const ParticipantKeyExternal& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const OrboUserId& id) { return printText(os, id); }
std::ostream& operator<<(std::ostream& os, const ParticipantKeyOrbo& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const ParticipantKeyCommon& key) { return printText(os, key); }
std::ostream& operator<<(std::ostream& os, const ParticipantIdCommon& id) { return printText(os, id); }

}  // namespace vadiz
