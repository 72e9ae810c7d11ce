#pragma once

// The reader of one record type T (a DeserializableMessage, or Message itself
// for the generic reader that keeps only the type id). Stateless; see
// MessageDeserializerInterface.
//
// The member functions are compiled once, in the transport_messages library,
// for Message and the eight record types of vadiz/transport/messages.h.

#include <memory>
#include <string>

#include "vadiz/transport/message.h"
#include "vadiz/transport/message_deserializer_interface.h"

namespace vadiz::transport {

template <class T>
class MessageDeserializer final : public MessageDeserializerInterface {
public:
  // "'<record name>' binary message", or "generic binary message" for Message.
  const std::string& getName() const override;
  std::shared_ptr<Message> deserialize(const MsgPackBody& body) const override;
  std::string toJson(const Message& message) const override;
};

extern template class MessageDeserializer<Message>;

}  // namespace vadiz::transport
