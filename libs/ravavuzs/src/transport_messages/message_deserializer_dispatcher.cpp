#include "vadiz/transport/message_deserializer_dispatcher.h"

#include <exception>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

#include <spdlog/spdlog.h>

#include "record_reader.h"
#include "std_utils/trace_tag.h"
#include "vadiz/msgpack_body.h"

namespace vadiz::transport {

MessageDeserializerDispatcher& MessageDeserializerDispatcher::instance() {
  static MessageDeserializerDispatcher registry;
  return registry;
}

MessageDeserializerDispatcher::MessageDeserializerDispatcher()
    : m_default(std::make_unique<MessageDeserializer<Message>>()) {}

MessageDeserializerDispatcher::~MessageDeserializerDispatcher() = default;

bool MessageDeserializerDispatcher::add(std::int32_t typeId, std::unique_ptr<MessageDeserializerInterface> deserializer) {
  if (!deserializer) return false;
  return m_deserializers.try_emplace(typeId, std::move(deserializer)).second;
}

bool MessageDeserializerDispatcher::contains(std::int32_t typeId) const { return m_deserializers.contains(typeId); }

const MessageDeserializerInterface& MessageDeserializerDispatcher::find(std::int32_t typeId) const {
  if (auto it = m_deserializers.find(typeId); it != m_deserializers.end()) return *it->second;
  return *m_default;
}

std::shared_ptr<Message> MessageDeserializerDispatcher::fromMsgPack(MsgPackBody&& body) const {
  const MessageDeserializerInterface* deserializer = nullptr;
  try {
    const msgpack::object& values = body.get();
    // Only a positive integer names a type; a negative or text id is not a
    // small mistake to guess around.
    if (values.via.array.size == 0 || values.via.array.ptr[0].type != msgpack::type::POSITIVE_INTEGER) {
      std_utils::throwWithStackTrace(std::runtime_error("'type' field is missing or invalid"));
    }
    std::int32_t typeId = 0;
    wire::read(values.via.array.ptr[0], typeId);
    deserializer = &find(typeId);
    const std::string& name = deserializer->getName();
    auto message = deserializer->deserialize(body);
    if (spdlog::default_logger_raw()->should_log(spdlog::level::debug)) {
      spdlog::debug("Deserialized {}\n{}", name, deserializer->toJson(*message));
    }
    return message;
  } catch (const std::exception& e) {
    const std::string_view name =
        deserializer != nullptr ? std::string_view(deserializer->getName()) : std::string_view("binary message");
    spdlog::error("On {} deserialization: {}", name, e.what());
    std_utils::logExceptionTrace(e);
  }
  return nullptr;
}

}  // namespace vadiz::transport
