#pragma once

// The process-wide registry of binary message readers: type id to reader,
// with a generic reader for ids that have none.
//
//   auto& registry = MessageDeserializerDispatcher::instance();
//   std::shared_ptr<Message> m = registry.fromMsgPack(std::move(body));  // empty on failure (logged)
//   registry.find(3).getName();                                          // "'SpeakerChanged' binary message"
//
// Filled by registerMessageDeserializer<T> from static initialisers (every
// translation unit that includes vadiz/transport/messages.h), then only read:
// lookups and fromMsgPack need no lock on any thread. Registering later than
// static initialisation is only safe while no other thread reads it.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "vadiz/transport/message.h"
#include "vadiz/transport/message_deserializer.h"
#include "vadiz/transport/message_deserializer_interface.h"

namespace vadiz {
class MsgPackBody;
}

namespace vadiz::transport {

class MessageDeserializerDispatcher {
public:
  // Created on first use, destroyed at process exit.
  static MessageDeserializerDispatcher& instance();

  MessageDeserializerDispatcher();
  ~MessageDeserializerDispatcher();
  MessageDeserializerDispatcher(const MessageDeserializerDispatcher&) = delete;
  MessageDeserializerDispatcher& operator=(const MessageDeserializerDispatcher&) = delete;

  // Installs `deserializer` under `typeId` unless one is already there (the
  // first registration wins). True when installed.
  bool add(std::int32_t typeId, std::unique_ptr<MessageDeserializerInterface> deserializer);
  bool contains(std::int32_t typeId) const;
  // The reader of `typeId`, or the generic reader.
  const MessageDeserializerInterface& find(std::int32_t typeId) const;
  const MessageDeserializerInterface& defaultDeserializer() const { return *m_default; }

  // Reads the record the body holds: element 0 (a MessagePack positive
  // integer that fits int32) chooses the reader. Every failure is logged as
  // "On {} deserialization: {}" and gives an empty pointer. On success the
  // record's JSON text is logged at debug level, and only built when that
  // level is on.
  std::shared_ptr<Message> fromMsgPack(MsgPackBody&& body) const;

private:
  std::unordered_map<std::int32_t, std::unique_ptr<MessageDeserializerInterface>> m_deserializers;
  const std::unique_ptr<MessageDeserializerInterface> m_default;
};

// Installs a MessageDeserializer<T> under `typeId` unless a reader is
// registered there already; an existing reader is never replaced.
template <class T>
void registerMessageDeserializer(std::int32_t typeId) {
  auto& registry = MessageDeserializerDispatcher::instance();
  if (!registry.contains(typeId)) registry.add(typeId, std::make_unique<MessageDeserializer<T>>());
}

}  // namespace vadiz::transport
