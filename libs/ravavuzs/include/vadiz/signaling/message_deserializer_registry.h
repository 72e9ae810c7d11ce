#pragma once

// The process-wide map from (category, wire name) to the deserializer that
// reads a message of that kind into its class.
//
//   auto& registry = MessageDeserializerRegistry::instance();   // every known type registered
//   const MessageDeserializerInterface* d = registry.find(MessageCategory::Response, "accept-call");
//   spdlog::info("{}", d->name());                               // 'accept-call' response
//   std::shared_ptr<Message> m = d->deserialize(archive);        // an AcceptCallResponse
//
// Registration is one line per class in the registration table:
//   registry.add<AcceptCallResponse>("accept-call");             // category from the base
//
// instance() builds the registry once (thread-safe) with every known type
// and it is read-only afterwards, so lookups need no lock on any thread.
// Deserializers are stateless and re-entrant.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

class MessageDeserializerInterface {
public:
  virtual ~MessageDeserializerInterface() = default;
  // "'accept-call' response", or "generic response" for a category default.
  virtual const std::string& name() const = 0;
  // Reads the message object the archive is positioned on into a new object
  // of the concrete class; throws cereal::Exception (StructCerealizationError
  // for a failing key).
  virtual std::shared_ptr<Message> deserialize(meta::JsonInputArchive& ar) const = 0;
};

template <class T>
class MessageDeserializer final : public MessageDeserializerInterface {
public:
  explicit MessageDeserializer(std::string name) : m_name(std::move(name)) {}

  const std::string& name() const override { return m_name; }

  std::shared_ptr<Message> deserialize(meta::JsonInputArchive& ar) const override {
    auto message = std::make_shared<T>();
    loadJson(ar, *message);
    return message;
  }

private:
  const std::string m_name;
};

class MessageDeserializerRegistry {
public:
  // The registry of the process with every known message type; built on
  // first use. Defined by the registration table.
  static MessageDeserializerRegistry& instance();

  // An empty registry holding only the three generic deserializers.
  MessageDeserializerRegistry();
  MessageDeserializerRegistry(const MessageDeserializerRegistry&) = delete;
  MessageDeserializerRegistry& operator=(const MessageDeserializerRegistry&) = delete;

  // Stores a deserializer of T under the wire name; a name already present in
  // the category keeps its first deserializer.
  template <class T>
  void registerDeserializer(MessageCategory category, std::string_view wireName) {
    if (!isRegisterable(category)) return;
    auto& map = m_maps[static_cast<std::size_t>(category)];
    if (map.find(wireName) != map.end()) return;
    map.emplace(std::string(wireName),
                std::make_unique<MessageDeserializer<T>>(fmt::format("'{}' {}", wireName, categoryWord(category))));
    m_wireNames.emplace(std::type_index(typeid(T)), std::string(wireName));
  }

  // registerDeserializer with the category of T's base.
  template <class T>
  void add(std::string_view wireName) {
    static_assert(messageCategoryOf<T>() != MessageCategory::Unsupported, "not a message class");
    registerDeserializer<T>(messageCategoryOf<T>(), wireName);
  }

  // The deserializer of the wire name, or the category's generic one when the
  // name is not registered; null only for Unsupported.
  const MessageDeserializerInterface* find(MessageCategory category, std::string_view wireName) const;

  // The wire name T was registered under.
  template <class T>
  std::optional<std::string_view> wireNameOf() const {
    const auto it = m_wireNames.find(std::type_index(typeid(T)));
    if (it == m_wireNames.end()) return std::nullopt;
    return std::string_view(it->second);
  }

  // Number of registered wire names of a category.
  std::size_t size(MessageCategory category) const;

private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  using Map = std::unordered_map<std::string, std::unique_ptr<MessageDeserializerInterface>, TextHash, std::equal_to<>>;

  static bool isRegisterable(MessageCategory category);

  // Destroyed in reverse: the name maps first, then the defaults.
  std::array<std::unique_ptr<MessageDeserializerInterface>, 4> m_defaults;
  std::array<Map, 4> m_maps;
  std::unordered_map<std::type_index, std::string> m_wireNames;
};

}  // namespace vadiz::signaling
