#include "vadiz/metrics/metrics_manager.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <exception>
#include <mutex>
#include <utility>

#include "vadiz/common/assert.h"

namespace vadiz::metrics {

namespace {

// The manager whose consumers run on this thread right now. The consumer lock
// is not re-entrant: a consumer calling back into its manager would spin
// forever, so such calls are caught here instead.
thread_local const Manager* t_consumerPassOf = nullptr;

class ConsumerPassMark {
public:
  explicit ConsumerPassMark(const Manager* manager) : m_previous(std::exchange(t_consumerPassOf, manager)) {}
  ~ConsumerPassMark() { t_consumerPassOf = m_previous; }
  ConsumerPassMark(const ConsumerPassMark&) = delete;
  ConsumerPassMark& operator=(const ConsumerPassMark&) = delete;

private:
  const Manager* m_previous;
};

// A consumer's failure must not reach the thread that reported the event,
// nor keep the other consumers from running.
template <typename Call>
void runConsumer(Call&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    spdlog::error("Eventual metrics consumer failed: {}", e.what());
  } catch (...) {
    spdlog::error("Eventual metrics consumer failed");
  }
}

constexpr std::array<std::int32_t, 2> kCallStartingToInit{toCode(MetricEvent::CALL_STARTING),
                                                          toCode(MetricEvent::CALL_INIT)};
constexpr std::array<std::int32_t, 2> kCallStartingToConnected{toCode(MetricEvent::CALL_STARTING),
                                                               toCode(MetricEvent::CONVERSATION_CONNECTED)};
constexpr std::array<std::int32_t, 2> kScreencastStartToFirstFrame{toCode(MetricEvent::SCREENCAST_STARTED),
                                                                   toCode(MetricEvent::SCREENCAST_FIRST_FRAME)};

}  // namespace

Manager::Manager() : Manager(&Event::Clock::now) {}

Manager::Manager(Clock clock) : m_clock(std::move(clock)) {
  if (!m_clock) m_clock = &Event::Clock::now;
  // Registration happens at start-up; keep it from allocating under the lock.
  m_consumers.reserve(50);
}

Manager::~Manager() = default;

void Manager::reportEvent(std::int32_t code, std::uint64_t value) {
  report(Event{m_clock(), value, code, std::nullopt});
}

void Manager::reportEvent(std::int32_t code, std::uint64_t extraValue, std::int32_t extraKind, std::uint64_t value) {
  const auto time = m_clock();
  report(Event{time, value, code, makeExtraData(extraKind, extraValue)});
}

void Manager::reportEvent(std::int32_t code, ExtraData extraData, std::uint64_t value) {
  report(Event{m_clock(), value, code, std::move(extraData)});
}

bool Manager::isInConsumerPass() const {
  return t_consumerPassOf == this;
}

void Manager::report(Event event) {
  if (VADIZ_ASSERT_MSG(!isInConsumerPass(), "Eventual metrics consumer must not report metric events")) {
    std::lock_guard lock(m_consumerLock);
    ConsumerPassMark mark(this);
    for (const auto& consumer : m_consumers) {
      runConsumer([&] { consumer->consume(event); });
    }
  }
  // The node is made outside the lock so that the lock only guards a splice.
  std::list<Event> node;
  node.push_back(std::move(event));
  std::lock_guard lock(m_pendingLock);
  m_pendingEvents.splice(m_pendingEvents.end(), node);
}

void Manager::addMetricConsumer(std::unique_ptr<EventualMetricConsumer> recv) {
  if (!VADIZ_ASSERT_MSG(recv.get() != nullptr, "Eventual metrics consumer must be non empty")) return;
  if (!VADIZ_ASSERT_MSG(!isInConsumerPass(), "Eventual metrics consumer must not register consumers")) return;
  std::lock_guard lock(m_consumerLock);
  m_consumers.push_back(std::move(recv));
}

void Manager::processConsumers() {
  if (!VADIZ_ASSERT_MSG(!isInConsumerPass(), "Eventual metrics consumer must not start a consumer pass")) return;
  std::lock_guard lock(m_consumerLock);
  ConsumerPassMark mark(this);
  for (const auto& consumer : m_consumers) {
    runConsumer([&] { consumer->report(); });
  }
}

void Manager::mergePendingEvents() {
  std::list<Event> pending;
  {
    std::lock_guard lock(m_pendingLock);
    pending.swap(m_pendingEvents);
  }
  for (Event& event : pending) {
    m_eventsByValue[event.value].push_back(std::move(event));
  }
}

bool Manager::hasCallStartingToInit() {
  return hasEventSequence(kCallStartingToInit);
}

bool Manager::hasCallStartingToConnected() {
  return hasEventSequence(kCallStartingToConnected);
}

bool Manager::hasScreencastStartToFirstFrame() {
  return hasEventSequence(kScreencastStartToFirstFrame);
}

bool Manager::hasEventSequence(std::span<const std::int32_t> pattern) {
  mergePendingEvents();
  return metrics::hasEventSequence(m_eventsByValue, pattern);
}

void Manager::eraseEvents(const std::set<std::int32_t>& codes, const std::set<std::uint64_t>& values) {
  for (const std::uint64_t value : values) {
    const auto group = m_eventsByValue.find(value);
    if (group == m_eventsByValue.end()) continue;
    std::erase_if(group->second, [&codes](const Event& event) { return codes.contains(event.code); });
    // Groups come and go with screen shares; keep the map from growing.
    if (group->second.empty()) m_eventsByValue.erase(group);
  }
}

void Manager::eraseEvents(const std::set<std::int32_t>& codes) {
  for (auto group = m_eventsByValue.begin(); group != m_eventsByValue.end();) {
    std::erase_if(group->second, [&codes](const Event& event) { return codes.contains(event.code); });
    group = group->second.empty() ? m_eventsByValue.erase(group) : std::next(group);
  }
}

}  // namespace vadiz::metrics
