#pragma once

// The writer side of signaling: numbers a typed command with the dispatcher's
// sequence, writes it as one compact JSON text frame, waits for its answer
// under that number, and reports the write outcome and the answer as
// callbacks and futures on the internal task queue.
//
//   CommandSendPath sendPath(weakImpl, executor, dispatcher);
//   sendPath.setSignaling(signalingWriter);
//   GetWaitingHallCommand command;
//   command.count = 50;
//   auto futures = sendPath.sendAsync(command, {.onSent = ..., .onResponse = ..., .onError = ...});
//
// Owned by the call implementation next to its dispatcher (both must outlive
// the owner they are given, which guards every posted task). sendAsync may
// be called from any thread; everything after it runs on the internal queue.
// The writers are set once, before the first command.

#ifndef BOOST_THREAD_VERSION
#define BOOST_THREAD_VERSION 5
#endif

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/thread/future.hpp>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "std_utils/safe_handler.h"
#include "std_utils/trace_tag.h"
#include "vadiz/common/task_executor.h"
#include "vadiz/common/task_thread.h"
#include "vadiz/impl_base.h"
#include "vadiz/signaling/command_callbacks.h"
#include "vadiz/signaling/command_writer.h"
#include "vadiz/signaling/commands.h"
#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/message_dispatcher.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {

// Commands the media server takes on the WebRTC session's data channel.
template <class Command>
inline constexpr bool kTravelsOverTransport = false;
template <>
inline constexpr bool kTravelsOverTransport<UpdateDisplayLayoutCommand> = true;
template <>
inline constexpr bool kTravelsOverTransport<RequestASRCommand> = true;
template <>
inline constexpr bool kTravelsOverTransport<RequestASRCommand2> = true;

struct CommandPromises {
  std::promise<bool> sent;
  std::promise<bool> answered;
};

// sent: the write's outcome; answered: true for the response, false for an
// error; broken_promise when that outcome will never come.
struct CommandFutures {
  explicit CommandFutures(CommandPromises& promises)
      : sent(promises.sent.get_future()), answered(promises.answered.get_future()) {}
  std::future<bool> sent;
  std::future<bool> answered;
};

class CommandSendPath {
public:
  // The one-shot handler of the commands waiting under one sequence number.
  template <class ResponseT>
  class SequencedCommandHandler final : public MessageDispatcher::SequencedMessageHandler {
  public:
    struct Entry {
      common::TaskThread thread{common::TaskThread::INTERNAL};
      std_utils::SafeHandler<ImplBase, const ResponseT&> onResponse;
      std_utils::SafeHandler<ImplBase, const Error&> onError;
      std::promise<bool> answered;
    };

    explicit SequencedCommandHandler(CommandSendPath& sendPath) : m_sendPath(sendPath) {}

    void addEntry(Entry entry) { m_entries.push_back(std::move(entry)); }

    void handle(const std::shared_ptr<Message>& message) override {
      auto response = std::dynamic_pointer_cast<const ResponseT>(message);
      auto error = response ? nullptr : std::dynamic_pointer_cast<const Error>(message);
      for (auto& entry : m_entries) {
        if (response) {
          if (entry.onResponse.callback()) {
            m_sendPath.postCallback<ResponseT>(entry.thread, std::move(entry.onResponse), response,
                                               std::move(entry.answered));
          } else {
            entry.answered.set_value(true);
          }
        } else if (error) {
          if (entry.onError.callback()) {
            m_sendPath.postCallback<Error>(entry.thread, std::move(entry.onError), error, std::move(entry.answered));
          } else {
            entry.answered.set_value(false);
          }
        }
        // An answer of another class: the entry's promise breaks with the handler.
      }
    }

  private:
    CommandSendPath& m_sendPath;
    std::vector<Entry> m_entries;
  };

  CommandSendPath(std::weak_ptr<ImplBase> owner, common::TaskExecutor& taskExecutor, MessageDispatcher& dispatcher);
  CommandSendPath(const CommandSendPath&) = delete;
  CommandSendPath& operator=(const CommandSendPath&) = delete;

  // The signaling WebSocket and the WebRTC session; set when they are made.
  void setSignaling(std::shared_ptr<ICommandWriter> signaling);
  void setTransport(std::shared_ptr<ICommandWriter> transport);

  // Hands the command over; returns at once, any thread. Its "command" and
  // "sequence" are overwritten. `timeout` limits the write only.
  template <class Command>
  CommandFutures sendAsync(Command command, CommandCallbacks<Command> callbacks,
                           std::optional<std::chrono::nanoseconds> timeout = std::nullopt) {
    CommandPromises promises;
    CommandFutures futures(promises);
    m_taskExecutor.post(common::TaskThread::INTERNAL,
                        [owner = m_owner, self = this, promises = std::move(promises), command = std::move(command),
                         callbacks = std::move(callbacks), timeout]() mutable {
                          const auto lockedOwner = owner.lock();
                          if (!lockedOwner) return;
                          self->doSendAsync(promises, std::move(command), std::move(callbacks), timeout);
                        });
    return futures;
  }

  // Runs the send callback as a task of `thread`, then settles `sent`.
  void postSendCallback(common::TaskThread thread, std::function<void(bool)> callback, std::string name, bool outcome,
                        std::promise<bool> sent);

  // Runs an answer's callback as a task of `thread`, then settles `answered`.
  template <class T>
  void postCallback(common::TaskThread thread, std_utils::SafeHandler<ImplBase, const T&> handler,
                    std::shared_ptr<const T> answer, std::promise<bool> answered) {
    m_taskExecutor.post(thread, [thread, handler = std::move(handler), answer = std::move(answer),
                                 answered = std::move(answered)]() mutable {
      invokeReceiveCallback<T>(thread, handler, *answer, answered);
    });
  }

private:
  template <class Command>
  void doSendAsync(CommandPromises& promises, Command command, CommandCallbacks<Command> callbacks,
                   std::optional<std::chrono::nanoseconds> timeout) {
    using ResponseT = typename CommandResponse<Command>::type;
    constexpr bool overTransport = kTravelsOverTransport<Command>;

    std::optional<std::string> text = m_dispatcher.serializeCommand(command, Command::kWireName);
    const std::string label = commandLabel(Command::kWireName, command.sequence);
    if (!text) {
      if (callbacks.onSent) {
        postSendCallback(common::TaskThread::INTERNAL, std::move(callbacks.onSent), Command::kWireName, false,
                         std::move(promises.sent));
      } else {
        promises.sent.set_value(false);
      }
      return;
    }

    std::shared_ptr<ICommandWriter> writer = overTransport ? transport() : signaling();
    if (!writer) {
      spdlog::error("Sending {} failed: {} not initialized", label, overTransport ? "transport" : "signaling");
      return;
    }

    addSequencedHandler<ResponseT>(command.sequence, callbacks, promises);

    boost::future<void> written;
    try {
      written = writer->sendAsync(std::move(*text), label, overTransport ? std::nullopt : timeout);
    } catch (const std::exception&) {
      // A writer that throws has failed this write like any other.
      written = boost::make_exceptional_future<void>(std::current_exception());
    }
    attachWriteContinuation(std::move(written), std::move(callbacks.onSent), label, std::move(promises.sent),
                            command.sequence);
  }

  template <class ResponseT, class Command>
  void addSequencedHandler(std::int64_t sequence, CommandCallbacks<Command>& callbacks, CommandPromises& promises) {
    auto handler = std::make_unique<SequencedCommandHandler<ResponseT>>(*this);
    typename SequencedCommandHandler<ResponseT>::Entry entry;
    entry.onResponse = std_utils::SafeHandler<ImplBase, const ResponseT&>(m_owner, std::move(callbacks.onResponse));
    entry.onError = std_utils::SafeHandler<ImplBase, const Error&>(m_owner, std::move(callbacks.onError));
    entry.answered = std::move(promises.answered);
    handler->addEntry(std::move(entry));
    // Taken only when a reset raced this command for its number: the earlier
    // command keeps it, and this one's answer breaks.
    if (!m_dispatcher.addSequencedHandler(sequence, std::move(handler))) {
      spdlog::warn("Sequence {} is taken by an earlier command; this one gets no answer", sequence);
    }
  }

  void attachWriteContinuation(boost::future<void> written, std::function<void(bool)> onSent, std::string label,
                               std::promise<bool> sent, std::int64_t sequence);

  template <class T>
  static void invokeReceiveCallback(common::TaskThread thread, const std_utils::SafeHandler<ImplBase, const T&>& handler,
                                    const T& answer, std::promise<bool>& answered) {
    constexpr bool isError = std::is_base_of_v<Error, T>;
    const std::string label = answerLabel(answer);
    const std::string queue = common::toString(thread);
    spdlog::debug("Calling {} receive {} callback", label, queue);
    try {
      handler(answer);
      answered.set_value(!isError);
    } catch (const std::exception& e) {
      spdlog::error("On {} receive {} callback: {}", label, queue, e.what());
      std_utils::logExceptionTrace(e);
      answered.set_exception(std::current_exception());
    }
  }

  static void invokeSendCallback(common::TaskThread thread, const std::function<void(bool)>& callback,
                                 const std::string& name, bool outcome, std::promise<bool>& sent);

  static std::string commandLabel(std::string_view wireName, std::int64_t sequence);
  static std::string answerLabel(const Response& response);
  static std::string answerLabel(const Error& error);

  std::shared_ptr<ICommandWriter> signaling() const;
  std::shared_ptr<ICommandWriter> transport() const;

  std::weak_ptr<ImplBase> m_owner;
  common::TaskExecutor& m_taskExecutor;
  MessageDispatcher& m_dispatcher;
  mutable std::mutex m_writersMutex;
  std::shared_ptr<ICommandWriter> m_signaling;
  std::shared_ptr<ICommandWriter> m_transport;
};

}  // namespace vadiz::signaling
