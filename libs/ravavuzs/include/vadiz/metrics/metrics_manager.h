#pragma once

// The call's collector of metric events. Any thread reports events; each is
// stamped with the steady clock, shown at once to every registered consumer
// (vadiz::FirstMediaReceivedMetric, ...) and queued. The call core's
// statistics step later merges the queue into groups by value, asks whether
// ordered runs of events exist, reads the groups and erases what it has
// measured.
//
// Owned by the call implementation object (shared with the SDK state and the
// media code). reportEvent, addMetricConsumer and processConsumers may be
// called from any thread. The grouped events (mergePendingEvents, the has...
// queries, eventsByValue, eraseEvents) belong to the statistics step and must
// only be touched from the one thread that runs it.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "vadiz/metrics/event_sequence.h"
#include "vadiz/metrics/eventual_metric_consumer.h"
#include "vadiz/metrics/metric_event.h"
#include "vadiz/metrics/spin_lock.h"

namespace vadiz::metrics {

class Manager {
public:
  // Where event times come from; tests put in a clock of their own.
  using Clock = std::function<Event::Clock::time_point()>;

  Manager();
  explicit Manager(Clock clock);
  ~Manager();

  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Report an event without extra data.
  void reportEvent(std::int32_t code, std::uint64_t value);
  // Report an event whose extra data is given as a kind and a packed payload
  // (see makeExtraData); a bad kind or payload leaves the event without
  // extra data.
  void reportEvent(std::int32_t code, std::uint64_t extraValue, std::int32_t extraKind, std::uint64_t value);
  void reportEvent(std::int32_t code, ExtraData extraData, std::uint64_t value);
  void reportEvent(MetricEvent event, std::uint64_t value) { reportEvent(toCode(event), value); }
  void reportEvent(MetricEvent event, ExtraData extraData, std::uint64_t value) {
    reportEvent(toCode(event), std::move(extraData), value);
  }

  // Registers a consumer for every later event; a null one is refused.
  void addMetricConsumer(std::unique_ptr<EventualMetricConsumer> recv);

  // The consumer pass: every consumer's report, in registration order.
  void processConsumers();

  // Statistics step only. Moves the queued events into their groups.
  void mergePendingEvents();

  // Statistics step only. Each merges first, then tells whether a group holds
  // the run: call start then call init (1, 2), call start then conversation
  // connected (1, 3), screen share start then its first frame (7, 8).
  bool hasCallStartingToInit();
  bool hasCallStartingToConnected();
  bool hasScreencastStartToFirstFrame();
  bool hasEventSequence(std::span<const std::int32_t> pattern);

  // Statistics step only. The events merged so far.
  const EventGroups& eventsByValue() const { return m_eventsByValue; }

  // Statistics step only. Removes, within the groups of `values`, every
  // event whose code is in `codes`; the other events keep their order.
  void eraseEvents(const std::set<std::int32_t>& codes, const std::set<std::uint64_t>& values);
  // The same in every group.
  void eraseEvents(const std::set<std::int32_t>& codes);

private:
  void report(Event event);
  bool isInConsumerPass() const;

  Clock m_clock;

  // Guards m_pendingEvents; held only to splice nodes in or out.
  SpinLock m_pendingLock;
  std::list<Event> m_pendingEvents;

  EventGroups m_eventsByValue;

  // Guards m_consumers; held while the consumers run.
  SpinLock m_consumerLock;
  std::vector<std::unique_ptr<EventualMetricConsumer>> m_consumers;
};

}  // namespace vadiz::metrics
