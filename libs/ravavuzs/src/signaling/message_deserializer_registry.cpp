#include "vadiz/signaling/message_deserializer_registry.h"

namespace vadiz::signaling {

MessageDeserializerRegistry::MessageDeserializerRegistry() {
  m_defaults[static_cast<std::size_t>(MessageCategory::Notification)] =
      std::make_unique<MessageDeserializer<Notification>>("generic notification");
  m_defaults[static_cast<std::size_t>(MessageCategory::Response)] =
      std::make_unique<MessageDeserializer<Response>>("generic response");
  m_defaults[static_cast<std::size_t>(MessageCategory::Error)] =
      std::make_unique<MessageDeserializer<Error>>("generic error");
}

bool MessageDeserializerRegistry::isRegisterable(MessageCategory category) {
  return category == MessageCategory::Notification || category == MessageCategory::Response ||
         category == MessageCategory::Error;
}

const MessageDeserializerInterface* MessageDeserializerRegistry::find(MessageCategory category,
                                                                      std::string_view wireName) const {
  if (!isRegisterable(category)) return nullptr;
  const auto index = static_cast<std::size_t>(category);
  const auto& map = m_maps[index];
  const auto it = map.find(wireName);
  return it != map.end() ? it->second.get() : m_defaults[index].get();
}

std::size_t MessageDeserializerRegistry::size(MessageCategory category) const {
  return isRegisterable(category) ? m_maps[static_cast<std::size_t>(category)].size() : 0;
}

}  // namespace vadiz::signaling
