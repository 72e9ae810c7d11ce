#pragma once

// Writing a received message back to JSON by its dynamic class: the
// "recoverMessages" of "connection" and the "messages" of the "recover"
// response hold messages of any class behind std::shared_ptr<Message>.
//
//   std::string text = messageToCompactJson(*message);   // same keys as received
//
// A registered class is written with its own saveJson; any other message
// (the generic notification, response or error of an unknown wire name) with
// the envelope of its category. Stateless apart from a class table built once
// on first use (thread-safe); any thread.

#include <concepts>
#include <memory>
#include <string>

#include "vadiz/meta/json_archive.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

// Writes the message's keys into the object the archive has open.
void writeMessage(meta::JsonOutputArchive& ar, const Message& message);

// The whole message as one compact JSON object.
std::string messageToCompactJson(const Message& message);

// The element writer of a list of embedded messages: the message as an
// object, an empty pointer (an element that could not be read) as null.
void writeEmbeddedMessage(meta::JsonOutputArchive& ar, const std::shared_ptr<Message>& message);

// Found by the field writers for std::shared_ptr<Message> only, not for a
// pointer to a derived class that would convert to it.
template <std::same_as<std::shared_ptr<Message>> T>
void writeJsonValue(meta::JsonOutputArchive& ar, const T& message)
{
    writeEmbeddedMessage(ar, message);
}

} // namespace vadiz::signaling
