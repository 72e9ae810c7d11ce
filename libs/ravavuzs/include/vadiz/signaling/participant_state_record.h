#pragma once

// Named state values of one participant ("hand" → "1" when raised), sent with
// "change-participant-state" and received in participant records. The map is
// ordered so the written object lists its members in ascending name order.
// Plain value, usable from any thread.

#include <map>
#include <string>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

struct ParticipantStateRecord {
    std::map<std::string, std::string> state;

    friend bool operator==(const ParticipantStateRecord&, const ParticipantStateRecord&) = default;
};

// The name under which the participant records carry it.
using ParticipantStateData = ParticipantStateRecord;

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, ParticipantStateRecord& record);
void saveJson(cereal::JSONOutputArchive& ar, const ParticipantStateRecord& record);

} // namespace vadiz::signaling
