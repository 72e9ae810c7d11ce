#pragma once

// Helpers of the signaling record tests: fixture files, reading a whole
// message the way the dispatcher does (category, wire name, registry), and
// reading one record as the value of an enclosing key.

#include "vadiz/meta/compact_json.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling::testing {

// The text of a file under the fixtures folder, e.g. "notifications/hungup.json".
std::string fixtureText(std::string_view relativePath);

// Reads one message object through the registry; throws what the read throws.
std::shared_ptr<Message> readMessage(std::string_view json);

// The display name of the deserializer the registry picks for the message.
std::string deserializerName(std::string_view json);

// The text of the StructCerealizationError that `read` raises; "no error"
// when it succeeds and "other: <text>" for an exception of another type.
std::string failureText(const std::function<void()>& read);

// A value-initialized T with some members set by `edit`.
template <class T, class Edit>
T make(Edit&& edit)
{
    T value{};
    edit(value);
    return value;
}

// Reads `json` as the value of a key of an enclosing object, with the same
// per-field step (and optional rule, for std::optional<T>) as a member.
template <class T>
T readRecord(std::string_view json)
{
    const std::string wrapped = "{\"r\":" + std::string(json) + "}";
    meta::JsonTextReader reader(wrapped);
    T value{};
    meta::readField(reader.archive(), "r", value);
    return value;
}

} // namespace vadiz::signaling::testing
