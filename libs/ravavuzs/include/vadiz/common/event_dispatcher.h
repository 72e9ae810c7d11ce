#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include <spdlog/spdlog.h>
#include <boost/signals2/signal.hpp>

#include "std_utils/safe_handler.h"
#include "std_utils/trace_tag.h"
#include "vadiz/common/task_executor.h"
#include "vadiz/common/task_thread.h"
#include "vadiz/events/event_name.h"
#include "vadiz/impl_base.h"

namespace vadiz::common {

// Delivers call events to their subscribers. Holds one Boost.Signals2 signal
// per event type of its list; a subscription turns each raised event into one
// task on the queue it chose, so subscriber code never runs inside the raiser
// (unless the subscriber asked for immediate delivery). Callbacks are guarded
// by the weak owner: once the SDK implementation is gone they are skipped.
//
// Owned solely by the SDK implementation; subscribe and dispatch may be called
// from any thread. Subscriptions last as long as the dispatcher.
template <typename... Events>
class EventDispatcher {
  static_assert(sizeof...(Events) > 0, "an event dispatcher needs at least one event type");

public:
  EventDispatcher(std::weak_ptr<ImplBase> owner, TaskExecutor& executor)
      : m_owner(std::move(owner)), m_signalSet(std::make_unique<SignalSet>(executor)) {}

  // The signal set goes first (disconnecting every subscription, last signal
  // first), then the owner.
  ~EventDispatcher() { m_signalSet.reset(); }

  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Registers `callback` for Event, run as a task on `thread` for every
  // raised Event. There is no handle: the subscription ends with the
  // dispatcher.
  template <typename Event>
  void subscribe(TaskThread thread, std::function<void(const Event&)> callback) {
    static_assert(isListed<Event>, "the event type is not one of this dispatcher's events");
    Handler<Event> handler(m_owner, std::move(callback));
    m_signalSet->template signal<Event>().connect(Slot<Event>{m_signalSet.get(), thread, std::move(handler)});
  }

  // Raises `event`: every subscriber of Event gets a task holding the same
  // shared record. Without subscribers nothing happens.
  template <typename Event>
  void dispatch(std::shared_ptr<Event> event) {
    static_assert(isListed<Event>, "the event type is not one of this dispatcher's events");
    m_signalSet->template signal<Event>()(std::move(event));
  }

private:
  template <typename Event>
  static constexpr bool isListed = (std::is_same_v<Event, Events> || ...);

  template <typename Event>
  static constexpr bool isListedOnce = ((std::is_same_v<Event, Events> ? 1 : 0) + ...) == 1;

  static_assert((isListedOnce<Events> && ...), "each event type must be listed exactly once");
  static_assert(((std::is_class_v<Events> && !std::is_const_v<Events>)&&...),
                "events are plain, non-const record types");

  template <typename Event>
  using Signal = boost::signals2::signal<void(std::shared_ptr<Event>)>;

  template <typename Event>
  using Handler = std_utils::SafeHandler<ImplBase, const Event&>;

  // The executor and one signal per event type, in the order of the list.
  class SignalSet {
  public:
    explicit SignalSet(TaskExecutor& executor) : m_executor(executor) {}

    ~SignalSet() { disconnectFromLast(std::index_sequence_for<Events...>{}); }

    SignalSet(const SignalSet&) = delete;
    SignalSet& operator=(const SignalSet&) = delete;

    TaskExecutor& executor() const { return m_executor; }

    template <typename Event>
    Signal<Event>& signal() {
      return std::get<Signal<Event>>(m_signals);
    }

  private:
    template <std::size_t... I>
    void disconnectFromLast(std::index_sequence<I...>) {
      constexpr std::size_t count = sizeof...(Events);
      (std::get<count - 1 - I>(m_signals).disconnect_all_slots(), ...);
    }

    TaskExecutor& m_executor;
    std::tuple<Signal<Events>...> m_signals;
  };

  // What a subscription connects to its signal: hands each raised event to
  // the executor as a callback task on the subscriber's queue.
  template <typename Event>
  struct Slot {
    SignalSet* signalSet;
    TaskThread thread;
    Handler<Event> handler;

    void operator()(const std::shared_ptr<Event>& event) const {
      signalSet->executor().execute(
          thread, [thread = thread, handler = handler, event]() { runCallback<Event>(thread, handler, *event); });
    }
  };

  template <typename Event>
  static void runCallback(TaskThread thread, const Handler<Event>& handler, const Event& event) {
    constexpr std::string_view name = events::eventName<Event>;
    const auto threadText = toString(thread);
    // Written even when the owner is gone, so a dropped callback still
    // shows up in the log.
    spdlog::debug("Calling '{}' {} callback", name, threadText);
    try {
      handler(event);
    } catch (const std::exception& e) {
      // A subscriber's failure must not take its queue or the other
      // subscribers down with it.
      spdlog::error("On '{}' {} callback: {}", name, threadText, e.what());
      std_utils::logExceptionTrace(e);
    }
  }

  std::weak_ptr<ImplBase> m_owner;
  std::unique_ptr<SignalSet> m_signalSet;
};

}  // namespace vadiz::common
