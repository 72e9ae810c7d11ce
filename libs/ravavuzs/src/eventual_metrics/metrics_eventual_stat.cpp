#include "vadiz/eventual_metrics/metrics_eventual_stat.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>
#include <unordered_set>

#include "vadiz/common/assert.h"
#include "vadiz/metrics/event_sequence.h"

namespace vadiz {

namespace {

using metrics::MetricEvent;
using metrics::toCode;

constexpr std::array<std::int32_t, 2> kScreencastStartToFirstFrame{toCode(MetricEvent::SCREENCAST_STARTED),
                                                                   toCode(MetricEvent::SCREENCAST_FIRST_FRAME)};
constexpr std::array<std::int32_t, 2> kCallStartingToInit{toCode(MetricEvent::CALL_STARTING),
                                                          toCode(MetricEvent::CALL_INIT)};
constexpr std::array<std::int32_t, 2> kCallStartingToConnected{toCode(MetricEvent::CALL_STARTING),
                                                               toCode(MetricEvent::CONVERSATION_CONNECTED)};

template <typename Alternative>
const Alternative* extraDataOf(const metrics::Event& evt) {
  return evt.extraData ? std::get_if<Alternative>(&*evt.extraData) : nullptr;
}

std::int64_t nanosecondsOf(const metrics::Event& evt) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(evt.time.time_since_epoch()).count();
}

}  // namespace

void processEventualMetrics(signaling::Topology topology, const EventualMetricsReceiver& receiver,
                            metrics::Manager& manager) {
  VADIZ_ASSERT(receiver.onMetricsNumberEvent);
  VADIZ_ASSERT(receiver.onScreencaserMetricsEvent);
  VADIZ_ASSERT(receiver.onCallStartEvent);

  std::set<std::int32_t> codesToErase;
  std::set<std::uint64_t> groupsToErase;

  if (manager.hasScreencastStartToFirstFrame()) {
    for (const auto& match : metrics::findEventSequences(manager.eventsByValue(), kScreencastStartToFirstFrame)) {
      const auto* frame = extraDataOf<metrics::ScreencastExtraData>(match.back());
      if (receiver.onScreencaserMetricsEvent) {
        receiver.onScreencaserMetricsEvent(metrics::sequenceDurationMs(match), topology, frame ? frame->width : 0,
                                           frame ? frame->height : 0);
      }
      groupsToErase.insert(match.front().value);
    }
    codesToErase.insert(toCode(MetricEvent::SCREENCAST_STARTED));
    codesToErase.insert(toCode(MetricEvent::SCREENCAST_FIRST_FRAME));
  }

  // The call start is reported only once the signaling connection is known
  // too, so the three reports of a call go out together.
  if (manager.hasCallStartingToInit() && manager.hasCallStartingToConnected()) {
    const auto& groups = manager.eventsByValue();
    const auto toConnected = metrics::findEventSequences(groups, kCallStartingToConnected);
    const auto toInit = metrics::findEventSequences(groups, kCallStartingToInit);
    for (const auto& match : toConnected) {
      if (receiver.onMetricsNumberEvent) {
        receiver.onMetricsNumberEvent("signaling_connected", metrics::sequenceDurationMs(match), topology);
      }
      groupsToErase.insert(match.front().value);
    }
    for (const auto& match : toInit) {
      if (receiver.onMetricsNumberEvent) {
        receiver.onMetricsNumberEvent("call_warmup", metrics::sequenceDurationMs(match), topology);
      }
    }
    const auto direction =
        topology == signaling::Topology::SERVER ? metrics::CallDirection::join : metrics::CallDirection::outgoing;
    for (const auto& match : toInit) {
      const auto* warmup = extraDataOf<metrics::WarmupStatus>(match.front());
      if (receiver.onCallStartEvent) {
        receiver.onCallStartEvent(metrics::sequenceDurationMs(match), topology, direction,
                                  warmup ? *warmup : metrics::WarmupStatus::warmup_finished);
      }
      groupsToErase.insert(match.front().value);
    }
    codesToErase.insert(toCode(MetricEvent::CALL_STARTING));
    codesToErase.insert(toCode(MetricEvent::CALL_INIT));
  }

  if (!codesToErase.empty()) manager.eraseEvents(codesToErase, groupsToErase);
}

void collectScreencastFrameTimes(const ScreencastFrameTimes& previous, ScreencastFrameTimes& current,
                                 metrics::Manager& manager) {
  manager.mergePendingEvents();

  // Screen shares whose first frame has not been measured yet have just
  // (re)started: their earlier frames belong to a share that is over.
  std::unordered_set<std::uint64_t> restarted;
  for (const auto& [value, events] : manager.eventsByValue()) {
    const bool started = std::any_of(events.begin(), events.end(), [](const metrics::Event& evt) {
      return evt.code == toCode(MetricEvent::SCREENCAST_STARTED);
    });
    if (started) restarted.insert(value);
  }

  for (const auto& [value, events] : manager.eventsByValue()) {
    for (const auto& evt : events) {
      if (evt.code == toCode(MetricEvent::SCREENCAST_FRAME)) current[value].times.push_back(nanosecondsOf(evt));
    }
  }
  manager.eraseEvents({toCode(MetricEvent::SCREENCAST_FRAME)});

  for (const auto& [value, entry] : previous) {
    if (restarted.contains(value)) continue;
    const std::size_t carried = std::min(entry.times.size(), kMaxCarriedOverFrameTimes);
    auto& target = current[value];
    target.times.insert(target.times.begin(), entry.times.end() - static_cast<std::ptrdiff_t>(carried),
                        entry.times.end());
    target.carriedOver = carried;
  }
}

}  // namespace vadiz
