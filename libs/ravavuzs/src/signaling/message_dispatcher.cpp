#include "vadiz/signaling/message_dispatcher.h"

#include <exception>
#include <optional>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "std_utils/trace_tag.h"
#include "vadiz/common/assert.h"
#include "vadiz/meta/compact_json.h"

namespace vadiz::signaling {

MessageDispatcher::MessageDispatcher(Executor post) : m_post(std::move(post)) {}

void MessageDispatcher::handleMessage(std::string text) {
  auto weak = weak_from_this();
  if (!VADIZ_ASSERT_MSG(!weak.expired(), "MessageDispatcher must be owned by a shared pointer")) return;
  m_post([weak = std::move(weak), text = std::move(text)] {
    if (auto self = weak.lock()) self->parseMessage(text);
  });
}

void MessageDispatcher::parseMessage(std::string_view text) {
  spdlog::info("Parsing message");
  std::optional<meta::JsonTextReader> reader;
  try {
    reader.emplace(text);
  } catch (const std::exception& e) {
    spdlog::error("On message parse: {}", e.what());
    return;
  }
  routeMessage(deserialize(MessageDeserializerRegistry::instance(), reader->archive()));
}

std::shared_ptr<Message> MessageDispatcher::deserialize(MessageDeserializerRegistry& registry,
                                                        meta::JsonInputArchive& ar) {
  const MessageDeserializerInterface* deserializer = nullptr;
  const auto displayName = [&deserializer]() -> std::string_view {
    return deserializer != nullptr ? std::string_view(deserializer->name()) : std::string_view("message");
  };
  try {
    std::string type;
    meta::readField(ar, "type", type);
    const MessageCategory category = messageCategoryFromText(type);
    if (category == MessageCategory::Unsupported) {
      std_utils::throwWithStackTrace(cereal::Exception(fmt::format("'{}' message type is not supported", type)));
    }
    std::string wireName;
    meta::readField(ar, type.c_str(), wireName);
    deserializer = registry.find(category, wireName);
    if (!VADIZ_ASSERT(deserializer != nullptr)) return nullptr;
    auto message = deserializer->deserialize(ar);
    spdlog::info("Deserialized {}", displayName());
    return message;
  } catch (const cereal::Exception& e) {
    spdlog::error("On {} deserialization: {}", displayName(), e.what());
    std_utils::logExceptionTrace(e);
  } catch (const std::exception& e) {
    // Nothing but cereal's errors is expected here; still, one bad message
    // must not take the signaling queue down.
    spdlog::error("On {} deserialization: {}", displayName(), e.what());
  }
  return nullptr;
}

void MessageDispatcher::handleSubMessage(std::shared_ptr<Message> message) {
  auto weak = weak_from_this();
  if (!VADIZ_ASSERT_MSG(!weak.expired(), "MessageDispatcher must be owned by a shared pointer")) return;
  m_post([weak = std::move(weak), message = std::move(message)] {
    if (auto self = weak.lock()) self->routeMessage(message);
  });
}

void MessageDispatcher::routeMessage(const std::shared_ptr<Message>& message) {
  if (!message) return;
  const MessageCategory category = messageCategoryFromText(message->type);
  if (category == MessageCategory::Unsupported) {
    spdlog::error("On message handle: '{}' message type is not supported", message->type);
    if (message->stamp) raiseStamp(*message->stamp);
    return;
  }

  const std::string* wireName = nullptr;
  if (category == MessageCategory::Notification) {
    if (const auto* notification = dynamic_cast<const Notification*>(message.get())) {
      wireName = &notification->notification;
    }
  } else if (const auto* sequenced = dynamic_cast<const SequencedMessage*>(message.get())) {
    if (sequenced->sequence) {
      std::unique_ptr<SequencedMessageHandler> pending;
      {
        std::lock_guard lock(m_pendingMutex);
        if (auto it = m_pending.find(*sequenced->sequence); it != m_pending.end()) {
          pending = std::move(it->second);
          m_pending.erase(it);
        }
      }
      if (pending) pending->handle(message);
    }
    if (category == MessageCategory::Response) {
      if (const auto* response = dynamic_cast<const Response*>(sequenced)) wireName = &response->response;
    } else if (const auto* error = dynamic_cast<const Error*>(sequenced)) {
      wireName = &error->error;
    }
  }

  if (wireName != nullptr) {
    std::shared_ptr<MessageHandlerBase> handler;
    {
      std::lock_guard lock(m_handlersMutex);
      if (auto it = m_handlers.find(NameKey{category, *wireName}); it != m_handlers.end()) handler = it->second;
    }
    if (handler) handler->handleAsync(message);
  }

  if (message->stamp) raiseStamp(*message->stamp);
}

void MessageDispatcher::subscribe(MessageCategory category, std::string wireName,
                                  std::shared_ptr<MessageHandlerBase> handler) {
  std::lock_guard lock(m_handlersMutex);
  m_handlers[NameKey{category, std::move(wireName)}] = std::move(handler);
}

std::int64_t MessageDispatcher::nextSequence() { return m_sequence.fetch_add(1) + 1; }

void MessageDispatcher::reset() {
  // Destroyed once the lock is released: a handler's destructor may call back.
  std::unordered_map<std::int64_t, std::unique_ptr<SequencedMessageHandler>> dropped;
  {
    std::lock_guard lock(m_pendingMutex);
    dropped.swap(m_pending);
  }
  m_sequence.exchange(0);
  m_lastStamp.exchange(0);
}

bool MessageDispatcher::addSequencedHandler(std::int64_t sequence, std::unique_ptr<SequencedMessageHandler> handler) {
  std::lock_guard lock(m_pendingMutex);
  return m_pending.emplace(sequence, std::move(handler)).second;
}

bool MessageDispatcher::removeSequencedHandler(std::int64_t sequence) {
  std::unique_ptr<SequencedMessageHandler> removed;
  std::lock_guard lock(m_pendingMutex);
  auto it = m_pending.find(sequence);
  if (it == m_pending.end()) return false;
  removed = std::move(it->second);
  m_pending.erase(it);
  return true;
}

std::optional<std::int64_t> MessageDispatcher::highestStamp() const { return m_lastStamp.load(); }

void MessageDispatcher::raiseStamp(std::int64_t stamp) {
  std::int64_t current = m_lastStamp.load();
  while (stamp > current && !m_lastStamp.compare_exchange_weak(current, stamp)) {
  }
}

std::string MessageDispatcher::messageLabel(const Message& message) {
  const auto sequenceText = [](const std::optional<std::int64_t>& sequence) {
    return sequence ? std::to_string(*sequence) : std::string("null");
  };
  if (const auto* notification = dynamic_cast<const Notification*>(&message)) {
    return fmt::format("'{}' notification", notification->notification);
  }
  if (const auto* response = dynamic_cast<const Response*>(&message)) {
    return fmt::format("'{}' response (seq: {})", response->response, sequenceText(response->sequence));
  }
  if (const auto* error = dynamic_cast<const Error*>(&message)) {
    return fmt::format("'{}' error (seq: {})", error->error, sequenceText(error->sequence));
  }
  return "message";
}

std::size_t MessageDispatcher::NameKeyHash::operator()(const NameKey& key) const {
  return std::hash<std::string>{}(key.wireName) ^ static_cast<std::size_t>(key.category);
}

}  // namespace vadiz::signaling
