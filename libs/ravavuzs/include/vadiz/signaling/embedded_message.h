#pragma once

// Reading of whole signaling messages that arrive inside another message: the
// "messages" of the "recover" response and the "recoverMessages" of the
// "connection" notification. Each element is classified by its own "type" and
// wire name through the process-wide registry and read into its class.
//
//   std::optional<std::vector<std::shared_ptr<Message>>> messages;
//   meta::readField(ar, "messages", messages);   // uses readJsonValue below
//
// Runs wherever the enclosing message is read (the dispatcher's queue); it is
// re-entrant, as the registry's deserializers are.

#include <memory>

#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

// Reads the message object the archive is positioned on (already entered).
// Empty when it cannot be read; the dispatcher has logged why.
std::shared_ptr<Message> readEmbeddedMessage(cereal::JSONInputArchive& ar);

// The element reader of a list of embedded messages: enters the element at the
// current position and reads it with readEmbeddedMessage. An element that is
// not an object, or cannot be read, leaves `message` empty and the next
// element is read from its own position.
void readJsonValue(cereal::JSONInputArchive& ar, std::shared_ptr<Message>& message);

} // namespace vadiz::signaling
