#pragma once

// A participant's roles in a call, as far as the log lines of the public entry
// points need them ("User grants roles to {}: {}"). Plain value; any thread.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "vadiz/value_traits.h"

namespace vadiz {

struct ParticipantRoles {
    bool admin = false;
    bool creator = false;

    friend bool operator==(const ParticipantRoles&, const ParticipantRoles&) = default;
};

// "regular user", "admin", "creator", "creator,admin"; with `plural` the words
// that take one get an "s" ("regular users", "creator,admins").
std::string toString(const ParticipantRoles& roles, bool plural);
inline std::string toString(const ParticipantRoles& roles) { return toString(roles, false); }

// The items in order with `separator` between them; one allocation.
std::string joinStrings(const std::vector<std::string>& items, std::string_view separator);

std::size_t hash_value(const ParticipantRoles& roles);

std::ostream& operator<<(std::ostream& os, const ParticipantRoles& roles);

}  // namespace vadiz

VADIZ_HASH_BY_VALUE(vadiz::ParticipantRoles);
VADIZ_FORMAT_AS_STRING(vadiz::ParticipantRoles);
