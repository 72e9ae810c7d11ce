#pragma once

// Participant keys: who a participant is (the call service's typed id, an
// external provider's id or an Orbonet user id), optionally on which device,
// plus the participant token that signaling carries for the internal kind
// ("u42", "g7", "u42:d3").
//
// Plain values: copyable, comparable, hashable (std::hash and boost::hash via
// hash_value) and printable (fmt and ostream). No shared state; any thread.
// Reading a token never throws: a malformed one gives std::nullopt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "vadiz/value_traits.h"

namespace vadiz {

enum class ParticipantType : std::uint8_t { UNKNOWN = 0, GROUP = 1, USER = 2 };

enum class ExternalIdType : std::uint8_t { UNKNOWN = 0, ORBO = 1, ANONYM = 2, KALDO = 3 };

// How an Orbonet id is classified by its number range.
enum class ParticipantTypeOrbo : std::uint8_t {
    Unclassified = 0,
    User = 1,
    Community = 2,
    HighNegative = 3,
    Text = 4,
    LargePositive = 5,
};

// Printed names; a code outside the table gives the empty text.
std::string_view toString(ParticipantType type);
std::string_view toString(ExternalIdType type);

// The call service's own key: a user or group id, optionally on one device.
struct ParticipantKeyInternal {
    std::int64_t id = 0;
    ParticipantType type = ParticipantType::UNKNOWN;
    // 0 means no device; a device numbered 0 cannot be expressed.
    std::int8_t deviceIdx = 0;

    // False only for id 0 with type UNKNOWN; the device does not matter.
    explicit operator bool() const { return id != 0 || type != ParticipantType::UNKNOWN; }

    friend bool operator==(const ParticipantKeyInternal&, const ParticipantKeyInternal&) = default;
};

// An id handed out by another identity provider.
struct ParticipantKeyExternal {
    std::string id;
    ExternalIdType type = ExternalIdType::UNKNOWN;
    std::int8_t deviceIdx = 0;

    explicit operator bool() const { return type != ExternalIdType::UNKNOWN && !id.empty(); }

    friend bool operator==(const ParticipantKeyExternal&, const ParticipantKeyExternal&) = default;
};

// An Orbonet user id, a number or a text. The hash of the value is kept beside
// it so that hashing and comparing keys never walks the text again; it is
// recomputed on every assignment, which is why the value is not a public field.
class OrboUserId {
public:
    // Alternatives in fixed order: 0 none, 1 number, 2 text.
    using Value = std::variant<std::monostate, std::int64_t, std::string>;

    OrboUserId() = default;
    explicit OrboUserId(std::int64_t number);
    explicit OrboUserId(std::string text);
    explicit OrboUserId(Value value);

    OrboUserId& operator=(Value value);
    void setValue(Value value);

    const Value& value() const { return m_value; }
    std::uint64_t hash() const { return m_hash; }

    bool isNone() const { return m_value.index() == 0; }
    bool isNumber() const { return m_value.index() == 1; }
    bool isText() const { return m_value.index() == 2; }

    // False when it holds none.
    explicit operator bool() const { return !isNone(); }

    // Same alternative and same value; texts reject on differing hashes first.
    friend bool operator==(const OrboUserId& a, const OrboUserId& b);

private:
    Value m_value;
    std::uint64_t m_hash = 0;
};

struct ParticipantKeyOrbo {
    OrboUserId user;
    std::int8_t deviceIdx = 0;

    explicit operator bool() const { return !user.isNone(); }

    friend bool operator==(const ParticipantKeyOrbo&, const ParticipantKeyOrbo&) = default;
};

// One participant key of any kind. Alternatives in fixed order:
// 0 empty, 1 internal, 2 external, 3 Orbonet. Default: empty.
class ParticipantKeyCommon {
public:
    using Variant = std::variant<std::monostate, ParticipantKeyInternal, ParticipantKeyExternal, ParticipantKeyOrbo>;

    ParticipantKeyCommon() = default;
    ParticipantKeyCommon(ParticipantKeyInternal key) : m_value(std::move(key)) {}
    ParticipantKeyCommon(ParticipantKeyExternal key) : m_value(std::move(key)) {}
    ParticipantKeyCommon(ParticipantKeyOrbo key) : m_value(std::move(key)) {}

    std::size_t index() const { return m_value.index(); }
    bool isEmpty() const { return m_value.index() == 0; }
    bool isInternal() const { return m_value.index() == 1; }
    bool isExternal() const { return m_value.index() == 2; }
    bool isOrbo() const { return m_value.index() == 3; }

    // The held alternative; std::bad_variant_access when another is held.
    const ParticipantKeyInternal& internal() const { return std::get<ParticipantKeyInternal>(m_value); }
    const ParticipantKeyExternal& external() const { return std::get<ParticipantKeyExternal>(m_value); }
    const ParticipantKeyOrbo& orbo() const { return std::get<ParticipantKeyOrbo>(m_value); }

    // The held alternative or nullptr.
    const ParticipantKeyInternal* getInternal() const { return std::get_if<ParticipantKeyInternal>(&m_value); }
    const ParticipantKeyExternal* getExternal() const { return std::get_if<ParticipantKeyExternal>(&m_value); }
    const ParticipantKeyOrbo* getOrbo() const { return std::get_if<ParticipantKeyOrbo>(&m_value); }

    const Variant& variant() const { return m_value; }

    // vadiz::isValid.
    explicit operator bool() const;

    // Same alternative and every field equal, the device included.
    friend bool operator==(const ParticipantKeyCommon&, const ParticipantKeyCommon&) = default;

private:
    Variant m_value;
};

// The identity without the device.
struct ParticipantIdInternal {
    std::int64_t id = 0;
    ParticipantType type = ParticipantType::UNKNOWN;

    friend bool operator==(const ParticipantIdInternal&, const ParticipantIdInternal&) = default;
};

struct ParticipantIdExternal {
    std::string id;
    ExternalIdType type = ExternalIdType::UNKNOWN;

    friend bool operator==(const ParticipantIdExternal&, const ParticipantIdExternal&) = default;
};

// Alternatives in fixed order: 0 invalid, 1 internal, 2 external, 3 Orbonet.
class ParticipantIdCommon {
public:
    using Variant = std::variant<std::monostate, ParticipantIdInternal, ParticipantIdExternal, OrboUserId>;

    ParticipantIdCommon() = default;
    ParticipantIdCommon(ParticipantIdInternal id) : m_value(std::move(id)) {}
    ParticipantIdCommon(ParticipantIdExternal id) : m_value(std::move(id)) {}
    ParticipantIdCommon(OrboUserId id) : m_value(std::move(id)) {}

    std::size_t index() const { return m_value.index(); }
    bool isInternal() const { return m_value.index() == 1; }
    bool isExternal() const { return m_value.index() == 2; }
    bool isOrbo() const { return m_value.index() == 3; }

    const Variant& variant() const { return m_value; }

    explicit operator bool() const;

    friend bool operator==(const ParticipantIdCommon&, const ParticipantIdCommon&) = default;

private:
    Variant m_value;
};

// --- internal keys and the participant token ---

// "USER_#42_DEV3", or "GROUP_#7" without a device.
std::string toString(const ParticipantKeyInternal& key);

// "u42", "g7", "u42:d3" ('?' for a type other than USER and GROUP); with
// dashSeparator the device part is joined by '-' ("u42-d3"), which does not
// read back.
std::string toParticipantToken(const ParticipantKeyInternal& key, bool dashSeparator = false);

// Reads a participant token. The empty text gives the all-zero key (not
// valid, but not a failure); any malformed part gives std::nullopt.
std::optional<ParticipantKeyInternal> parseParticipantKeyInternal(std::string_view token);

// Part readers shared with the stream token reader. Each writes only its own
// fields of `key` and leaves it untouched on failure. The part must start with
// 'u', 'g' or a digit (parseUGToken) or with 'd' (parseDToken).
bool parseUGToken(std::string_view token, ParticipantKeyInternal& key);
bool parseDToken(std::string_view token, ParticipantKeyInternal& key);

// --- external keys ---

// ORBO_USER "abc" (2) / ANONYM "abc"
std::string toString(const ParticipantKeyExternal& key);
ParticipantKeyOrbo toOrboParticipantKey(const ParticipantKeyExternal& key);

// --- Orbonet ids and keys ---

// "INVALID", the number or the text.
std::string toString(const OrboUserId& id);
// "INVALID ORBO_USER", "ORBO_USER #5" or "ORBO_USER \"abc\"".
std::string toDescription(const OrboUserId& id);
std::optional<std::int64_t> getNumericId(const OrboUserId& id);
ParticipantTypeOrbo getParticipantTypeOrbo(const OrboUserId& id);

std::string toString(const ParticipantKeyOrbo& key);

// --- common keys ---

std::string toString(const ParticipantKeyCommon& key);
std::string toIdString(const ParticipantKeyCommon& key);
std::optional<std::int64_t> getNumericId(const ParticipantKeyCommon& key);
std::int8_t getDeviceIdx(const ParticipantKeyCommon& key);

bool isValid(const ParticipantKeyInternal& key);
bool isValid(const ParticipantKeyExternal& key);
bool isValid(const ParticipantKeyOrbo& key);
bool isValid(const ParticipantKeyCommon& key);

// Same person, possibly on another device: same alternative and identity
// fields, the device ignored.
bool isSameParticipant(const ParticipantKeyCommon& a, const ParticipantKeyCommon& b);

// The identity of a key without its device.
ParticipantIdCommon getParticipantId(const ParticipantKeyCommon& key);

// --- participant ids ---

std::string toString(const ParticipantIdCommon& id);
bool isValid(const ParticipantIdCommon& id);

// --- hashes (in-process only; found by boost::hash through ADL) ---

std::size_t hash_value(const ParticipantKeyInternal& key);
std::size_t hash_value(const ParticipantKeyExternal& key);
std::size_t hash_value(const OrboUserId& id);
std::size_t hash_value(const ParticipantKeyOrbo& key);
std::size_t hash_value(const ParticipantKeyCommon& key);
std::size_t hash_value(const ParticipantIdCommon& id);

// Printing for logs and test failures: the toString text.
std::ostream& operator<<(std::ostream& os, ParticipantType type);
std::ostream& operator<<(std::ostream& os, ExternalIdType type);
std::ostream& operator<<(std::ostream& os, const ParticipantKeyInternal& key);
std::ostream& operator<<(std::ostream& os, const ParticipantKeyExternal& key);
std::ostream& operator<<(std::ostream& os, const OrboUserId& id);
std::ostream& operator<<(std::ostream& os, const ParticipantKeyOrbo& key);
std::ostream& operator<<(std::ostream& os, const ParticipantKeyCommon& key);
std::ostream& operator<<(std::ostream& os, const ParticipantIdCommon& id);

}  // namespace vadiz

VADIZ_HASH_BY_VALUE(vadiz::ParticipantKeyInternal);
VADIZ_HASH_BY_VALUE(vadiz::ParticipantKeyExternal);
VADIZ_HASH_BY_VALUE(vadiz::OrboUserId);
VADIZ_HASH_BY_VALUE(vadiz::ParticipantKeyOrbo);
VADIZ_HASH_BY_VALUE(vadiz::ParticipantKeyCommon);
VADIZ_HASH_BY_VALUE(vadiz::ParticipantIdCommon);

VADIZ_FORMAT_AS_STRING(vadiz::ParticipantType);
VADIZ_FORMAT_AS_STRING(vadiz::ExternalIdType);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantKeyInternal);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantKeyExternal);
VADIZ_FORMAT_AS_STRING(vadiz::OrboUserId);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantKeyOrbo);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantKeyCommon);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantIdCommon);
