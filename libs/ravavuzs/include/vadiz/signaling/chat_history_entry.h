#pragma once

// One message of the chat history the server returns in "chat-history".
// Plain value, usable from any thread.

#include <cstdint>

#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/json_value.h"

namespace vadiz::signaling {

struct ChatHistoryEntry {
    std::int64_t stamp{};
    std::int64_t participantId{};
    ParticipantType participantType{};
    bool direct{};
    JsonValue message;

    friend bool operator==(const ChatHistoryEntry&, const ChatHistoryEntry&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
// The name the chat-history response uses for its elements.
using ChatHistoryMessage = ChatHistoryEntry;

void loadJson(cereal::JSONInputArchive& ar, ChatHistoryEntry& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChatHistoryEntry& record);

} // namespace vadiz::signaling
