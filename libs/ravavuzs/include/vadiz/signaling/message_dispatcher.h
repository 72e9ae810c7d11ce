#pragma once

// Turns received signaling texts into typed messages and hands each one to
// the command that awaits it (by sequence number) and to the handlers
// subscribed to its wire name.
//
//   auto dispatcher = std::make_shared<MessageDispatcher>(postOnInternalQueue);
//   dispatcher->subscribe<ConversationEnded>(
//       std::make_shared<MessageDispatcher::MessageHandler<ConversationEnded>>(execute, onEnded));
//   auto text = dispatcher->serializeCommand(hangup, "hangup");     // numbers it: sequence 1, 2, ...
//   dispatcher->addSequencedHandler(hangup.sequence, std::make_unique<...>(...));  // before sending it
//   dispatcher->handleMessage(text);                                 // from the socket, any thread
//
// Owned by the signaling client (shared, so queued work can hold it weakly).
// handleMessage and handleSubMessage may be called from any thread; they post
// onto the dispatcher's queue (the common executor's internal queue), where
// parsing and routing run. Subscriptions are made before messages flow; the
// table of pending commands has its own lock and may change at any time, and
// the sequence counter is atomic.

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "std_utils/trace_tag.h"
#include "vadiz/common/task_thread.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/message_deserializer_registry.h"

namespace vadiz::signaling {

class MessageDispatcher : public std::enable_shared_from_this<MessageDispatcher> {
public:
  using Task = std::function<void()>;
  // Runs a task on a queue (e.g. TaskExecutor::post/execute bound to a thread).
  using Executor = std::function<void(Task)>;

  // A subscriber to one wire name.
  class MessageHandlerBase {
  public:
    virtual ~MessageHandlerBase() = default;
    virtual void handleAsync(const std::shared_ptr<Message>& message) = 0;
  };

  // Calls `callback` with the message as a const T& through `execute`, which
  // runs tasks on the queue of `thread` (named in the log lines). A callback
  // that throws is logged; the queue goes on.
  template <class T>
  class MessageHandler final : public MessageHandlerBase {
  public:
    MessageHandler(Executor execute, std::function<void(const T&)> callback,
                   common::TaskThread thread = common::TaskThread::INTERNAL)
        : m_execute(std::move(execute)), m_callback(std::move(callback)), m_thread(thread) {}

    void handleAsync(const std::shared_ptr<Message>& message) override {
      auto typed = std::dynamic_pointer_cast<const T>(message);
      if (!typed) return;  // the generic class under a subscribed name carries nothing the handler expects
      m_execute([callback = m_callback, typed = std::move(typed), thread = m_thread] {
        const std::string label = messageLabel(*typed);
        const std::string queue = common::toString(thread);
        spdlog::debug("Calling {} receive {} callback", label, queue);
        try {
          callback(*typed);
        } catch (const std::exception& e) {
          spdlog::error("On {} receive {} callback: {}", label, queue, e.what());
          std_utils::logExceptionTrace(e);
        }
      });
    }

  private:
    Executor m_execute;
    std::function<void(const T&)> m_callback;
    common::TaskThread m_thread;
  };

  // "'{}' notification", "'{}' response (seq: {})" or "'{}' error (seq: {})".
  static std::string messageLabel(const Message& message);

  // The one-shot handler a command installs under its sequence number.
  class SequencedMessageHandler {
  public:
    virtual ~SequencedMessageHandler() = default;
    virtual void handle(const std::shared_ptr<Message>& message) = 0;
  };

  // Completes a command: a T goes to `onSuccess`, an Error (or an answer of
  // an unexpected class, reported as a generic Error) to `onError`.
  template <class T>
  class TypedSequencedMessageHandler final : public SequencedMessageHandler {
  public:
    TypedSequencedMessageHandler(Executor execute, std::function<void(const T&)> onSuccess,
                                 std::function<void(const Error&)> onError)
        : m_execute(std::move(execute)), m_onSuccess(std::move(onSuccess)), m_onError(std::move(onError)) {}

    void handle(const std::shared_ptr<Message>& message) override {
      if (auto typed = std::dynamic_pointer_cast<const T>(message)) {
        postCallback([callback = std::move(m_onSuccess), typed = std::move(typed)] { callback(*typed); });
      } else if (auto error = std::dynamic_pointer_cast<const Error>(message)) {
        postCallback([callback = std::move(m_onError), error = std::move(error)] { callback(*error); });
      } else {
        auto unexpected = std::make_shared<Error>();
        unexpected->type = message->type;
        unexpected->stamp = message->stamp;
        if (auto response = std::dynamic_pointer_cast<const Response>(message)) {
          unexpected->sequence = response->sequence;
          unexpected->error = response->response;
        }
        unexpected->message = "unexpected answer to the command";
        postCallback([callback = std::move(m_onError), error = std::move(unexpected)] { callback(*error); });
      }
    }

  private:
    void postCallback(Task task) { m_execute(std::move(task)); }

    Executor m_execute;
    std::function<void(const T&)> m_onSuccess;
    std::function<void(const Error&)> m_onError;
  };

  // `post` runs tasks on the dispatcher's queue.
  explicit MessageDispatcher(Executor post);
  MessageDispatcher(const MessageDispatcher&) = delete;
  MessageDispatcher& operator=(const MessageDispatcher&) = delete;

  // Posts the parsing of one received text on the dispatcher's queue.
  void handleMessage(std::string text);
  // Parses, reads and routes one text: "On message parse: {}" and drop on bad text.
  void parseMessage(std::string_view text);
  // Reads the message object the archive is on; empty (and logged) on failure.
  // Also used for the messages embedded in other messages.
  static std::shared_ptr<Message> deserialize(MessageDeserializerRegistry& registry, meta::JsonInputArchive& ar);
  // Posts the routing of an already read message (e.g. one recovered message).
  void handleSubMessage(std::shared_ptr<Message> message);
  // Hands a message to its pending command and its subscribers, then raises
  // the highest stamp. Runs on the dispatcher's queue.
  void routeMessage(const std::shared_ptr<Message>& message);

  // Subscribes to a wire name of a category; one handler per name, a later
  // subscription replaces the earlier one.
  void subscribe(MessageCategory category, std::string wireName, std::shared_ptr<MessageHandlerBase> handler);
  // Subscribes to the wire name T is registered under.
  template <class T>
  void subscribe(std::shared_ptr<MessageHandlerBase> handler) {
    const auto wireName = MessageDeserializerRegistry::instance().wireNameOf<T>();
    if (wireName) subscribe(messageCategoryOf<T>(), std::string(*wireName), std::move(handler));
  }

  // Numbers and writes one command: stores `wireName` in its "command" and the
  // next sequence number in its "sequence" (so the number is used up even if
  // the write fails), logs "Serializing '{}' command (seq: {})" and writes it
  // as one compact JSON object, "command" and "sequence" first. Nothing when
  // the write fails, which is logged as "On {} serialization: {}". The send
  // path installs the command's handler under command.sequence before it
  // writes the text to the socket. Any thread.
  template <class Command>
  std::optional<std::string> serializeCommand(Command& command, std::string_view wireName) {
    command.command = std::string(wireName);
    command.sequence = nextSequence();
    const std::string description = fmt::format("'{}' command (seq: {})", wireName, command.sequence);
    spdlog::info("Serializing {}", description);
    try {
      return meta::toCompactJson(command);
    } catch (const std::exception& e) {
      spdlog::error("On {} serialization: {}", description, e.what());
    }
    return std::nullopt;
  }

  // The sequence number of the next command: 1 for the first one after the
  // dispatcher is made or reset, then one more for each, whatever thread asks.
  std::int64_t nextSequence();

  // A new signaling connection: drops every pending command handler without
  // calling it, starts the sequence numbers again from 1 and forgets the
  // highest stamp. Subscriptions stay.
  void reset();

  // Installs the one-shot handler of a command; false if one is already there.
  bool addSequencedHandler(std::int64_t sequence, std::unique_ptr<SequencedMessageHandler> handler);
  // Removes it (command timed out or was cancelled); true if it was there.
  bool removeSequencedHandler(std::int64_t sequence);

  // The highest "stamp" routed since construction or reset, 0 before any;
  // sent back as "recoverTs" on reconnection. Always set.
  std::optional<std::int64_t> highestStamp() const;

private:
  struct NameKey {
    MessageCategory category;
    std::string wireName;
    bool operator==(const NameKey&) const = default;
  };
  struct NameKeyHash {
    std::size_t operator()(const NameKey& key) const;
  };

  void raiseStamp(std::int64_t stamp);

  Executor m_post;
  std::unordered_map<NameKey, std::shared_ptr<MessageHandlerBase>, NameKeyHash> m_handlers;
  mutable std::mutex m_handlersMutex;
  std::unordered_map<std::int64_t, std::unique_ptr<SequencedMessageHandler>> m_pending;
  std::mutex m_pendingMutex;
  std::atomic<std::int64_t> m_lastStamp{0};
  std::atomic<std::int64_t> m_sequence{0};
};

}  // namespace vadiz::signaling
