#pragma once

// The two members every command starts with: its wire name and the sequence
// number its response will carry back. The send path fills both just before
// writing the command. Plain value, usable from any thread.

#include <cstdint>
#include <string>

#include "vadiz/signaling/commands_json_fwd.h"

namespace vadiz::signaling {

struct CommandBase {
    std::string command;
    std::int64_t sequence{};

    friend bool operator==(const CommandBase&, const CommandBase&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, CommandBase& record);
void saveJson(cereal::JSONOutputArchive& ar, const CommandBase& record);

} // namespace vadiz::signaling
