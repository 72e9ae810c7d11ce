#pragma once

// The base of the media server's binary data-channel messages. A record is
// built by its reader (MessageDeserializer<T>) on the transport message
// dispatcher's queue, handed around as std::shared_ptr<Message> and only read
// afterwards, so it may be shared with any thread.

#include <cstdint>

namespace vadiz::transport {

struct Message {
  Message() = default;
  Message(const Message&) = default;
  Message(Message&&) = default;
  Message& operator=(const Message&) = default;
  Message& operator=(Message&&) = default;
  virtual ~Message() = default;

  bool operator==(const Message&) const = default;

  // The type id that selected the reader (element 0 of the message).
  std::int32_t type = 0;
};

// A record with a wire schema: it lists its fields, in wire order and under
// their wire names, in a static forEachField(self, visit).
template <class T>
concept WireRecord = requires(T& record) { T::forEachField(record, [](const char*, auto&) {}); };

// Binds a message record to its wire schema (see WireRecord).
template <class T>
struct Deserializable {
  bool operator==(const Deserializable&) const = default;
};

// The base of every typed message record.
template <class T>
struct DeserializableMessage : Message, Deserializable<T> {
  bool operator==(const DeserializableMessage&) const = default;
};

}  // namespace vadiz::transport
