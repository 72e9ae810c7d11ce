// json first: it brings cereal's RAPIDJSON_ASSERT before any RapidJSON header.
#include "record_json.h"

#include "vadiz/transport/message_deserializer.h"

#include <memory>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "record_reader.h"
#include "vadiz/msgpack_body.h"
#include "vadiz/transport/messages.h"

namespace vadiz::transport {

template <class T>
const std::string& MessageDeserializer<T>::getName() const {
  static const std::string name = [] {
    if constexpr (std::is_same_v<T, Message>) {
      return std::string("generic binary message");
    } else {
      return fmt::format("'{}' binary message", T::kName);
    }
  }();
  return name;
}

template <class T>
std::shared_ptr<Message> MessageDeserializer<T>::deserialize(const MsgPackBody& body) const {
  auto record = std::make_shared<T>();
  wire::readRecord(body.get(), *record);
  return record;
}

template <class T>
std::string MessageDeserializer<T>::toJson(const Message& message) const {
  return json::toJsonText(dynamic_cast<const T&>(message));
}

template class MessageDeserializer<Message>;
template class MessageDeserializer<IDMappings>;
template class MessageDeserializer<AudioActivity>;
template class MessageDeserializer<SpeakerChanged>;
template class MessageDeserializer<StalledActivity>;
template class MessageDeserializer<VideoQualityUpdate>;
template class MessageDeserializer<NetworkStatus>;
template class MessageDeserializer<ParticipantSourcesUpdate>;
template class MessageDeserializer<MovieUpdateNotification>;

}  // namespace vadiz::transport
