#include "vadiz/transport/message_dispatcher.h"

#include <exception>
#include <optional>
#include <utility>

#include <spdlog/spdlog.h>

#include "vadiz/common/assert.h"
#include "vadiz/msgpack_body.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"
#include "vadiz/transport/messages.h"

namespace vadiz::transport {

MessageDispatcher::MessageDispatcher(Executor post) : m_post(std::move(post)) {}

void MessageDispatcher::handleMessage(std::vector<std::uint8_t> bytes, bool immediate) {
  if (immediate) {
    parseMessage(std::move(bytes));
    return;
  }
  auto weak = weak_from_this();
  if (!VADIZ_ASSERT_MSG(!weak.expired(), "MessageDispatcher must be owned by a shared pointer")) return;
  m_post([weak = std::move(weak), bytes = std::move(bytes)]() mutable {
    if (auto self = weak.lock()) self->parseMessage(std::move(bytes));
  });
}

void MessageDispatcher::parseMessage(std::vector<std::uint8_t> bytes) {
  spdlog::debug("Parsing binary message");
  std::optional<MsgPackBody> body;
  try {
    body.emplace(std::move(bytes));
  } catch (const std::exception& e) {
    spdlog::error("On binary message parse: {}", e.what());
    return;
  }
  const auto message = MessageDeserializerDispatcher::instance().fromMsgPack(std::move(*body));
  // The record holds copies of all it read, so the body can go before the
  // subscribers run.
  body.reset();
  if (message) route(*message);
}

void MessageDispatcher::subscribe(std::int32_t typeId, Callback callback) {
  if (!VADIZ_ASSERT_MSG(callback != nullptr, "Binary message subscriber must not be empty")) return;
  std::lock_guard lock(m_subscribersMutex);
  auto& current = m_subscribers[typeId];
  auto updated = current ? std::make_shared<std::vector<Callback>>(*current) : std::make_shared<std::vector<Callback>>();
  updated->push_back(std::move(callback));
  current = std::move(updated);
}

void MessageDispatcher::route(const Message& message) {
  std::shared_ptr<const std::vector<Callback>> subscribers;
  {
    std::lock_guard lock(m_subscribersMutex);
    if (auto it = m_subscribers.find(message.type); it != m_subscribers.end()) subscribers = it->second;
  }
  // No subscriber: dropped without a word (e.g. ParticipantSourcesUpdate).
  if (!subscribers) return;
  for (const auto& subscriber : *subscribers) {
    try {
      subscriber(message);
    } catch (const std::exception& e) {
      spdlog::error("On {} handling: {}", MessageDeserializerDispatcher::instance().find(message.type).getName(),
                    e.what());
    }
  }
}

}  // namespace vadiz::transport
