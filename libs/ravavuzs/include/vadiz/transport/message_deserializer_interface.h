#pragma once

// The reader of one binary message type, as the registry
// (MessageDeserializerDispatcher) holds it. Readers are stateless: any thread
// may use one, though in practice only the transport message dispatcher's
// queue does.

#include <memory>
#include <string>

#include "vadiz/transport/message.h"

namespace vadiz {
class MsgPackBody;
}

namespace vadiz::transport {

class MessageDeserializerInterface {
public:
  virtual ~MessageDeserializerInterface() = default;

  // The reader's log name, e.g. "'SpeakerChanged' binary message"; built
  // once and kept for the life of the process.
  virtual const std::string& getName() const = 0;

  // Reads a new record from the body's top-level value. Throws
  // msgpack::insufficient_bytes ("'<field>' field not found") for a missing
  // field and msgpack::type_error (a std::bad_cast) for a value of the wrong
  // kind or range; no partial record escapes.
  virtual std::shared_ptr<Message> deserialize(const MsgPackBody& body) const = 0;

  // The record's JSON text for debug logs. Throws std::bad_cast when the
  // message is not of the reader's type.
  virtual std::string toJson(const Message& message) const = 0;
};

}  // namespace vadiz::transport
