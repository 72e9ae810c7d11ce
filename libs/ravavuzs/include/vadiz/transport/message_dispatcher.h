#pragma once

// Reads the binary messages of the producer data channel into their records
// and hands each record to the subscribers of its type id.
//
//   auto dispatcher = std::make_shared<MessageDispatcher>(postOnInternalQueue);
//   dispatcher->subscribe<SpeakerChanged>([](const SpeakerChanged& m) { ... });
//   dispatcher->handleMessage(std::move(bytes), false);   // from the data channel, any thread
//
// Owned by the SDK (shared, so queued work can hold it weakly). handleMessage
// may be called from any thread with `immediate` false: parsing and the
// subscribers then run on the queue behind `post` (the call core's internal
// queue). With `immediate` true everything runs on the calling thread, which
// must then be that queue. Subscriptions are usually made before messages
// flow, but are guarded and may be added at any time.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "vadiz/transport/message.h"

namespace vadiz::transport {

class MessageDispatcher : public std::enable_shared_from_this<MessageDispatcher> {
public:
  using Task = std::function<void()>;
  // Runs a task on the dispatcher's queue.
  using Executor = std::function<void(Task)>;
  using Callback = std::function<void(const Message&)>;

  explicit MessageDispatcher(Executor post);
  MessageDispatcher(const MessageDispatcher&) = delete;
  MessageDispatcher& operator=(const MessageDispatcher&) = delete;

  // Queues (or, with `immediate`, runs at once) the parsing and routing of
  // one binary message.
  void handleMessage(std::vector<std::uint8_t> bytes, bool immediate);

  // Parses, reads and routes one message on the calling thread. A body that
  // is not MessagePack is logged as "On binary message parse: {}" and
  // dropped; so is a record the registry cannot read (logged there).
  void parseMessage(std::vector<std::uint8_t> bytes);

  // Adds a subscriber for one type id; every subscriber of the id gets each
  // record, in subscription order. A subscriber that throws is logged and
  // the others still run.
  void subscribe(std::int32_t typeId, Callback callback);

  template <class T>
  void subscribe(std::function<void(const T&)> callback) {
    subscribe(T::kTypeId, [callback = std::move(callback)](const Message& message) {
      // The registry may hold another reader under the id; only a T is ours.
      if (const auto* typed = dynamic_cast<const T*>(&message)) callback(*typed);
    });
  }

private:
  void route(const Message& message);

  Executor m_post;
  // Replaced, never changed in place, so routing copies one pointer.
  std::unordered_map<std::int32_t, std::shared_ptr<const std::vector<Callback>>> m_subscribers;
  std::mutex m_subscribersMutex;
};

}  // namespace vadiz::transport
