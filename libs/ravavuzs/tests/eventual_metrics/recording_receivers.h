#pragma once

// Test doubles for where the one-off call measurements go: a call metrics
// object and an eventual-metrics receiver that write down every report, in
// order, as one line each.

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vadiz/metrics/eventual_metrics_receiver.h"
#include "vadiz/metrics/metrics_manager.h"
#include "vadiz/metrics/sdk_metrics.h"

namespace vadiz::test {

inline int topologyNumber(signaling::Topology topology) {
  return static_cast<int>(topology);
}

// "first_media 1200 1 direct_outgoing"
class RecordingSdkMetrics : public SdkMetrics {
public:
  void onFirstMediaReceived(int durationMs, signaling::Topology topology, metrics::FirstMediaType callType) override {
    reports.push_back(
        fmt::format("first_media {} {} {}", durationMs, topologyNumber(topology), metrics::toString(callType)));
  }

  std::vector<std::string> reports;
};

// "number signaling_connected 900 1", "screencast 750 2 1920x1080",
// "call_start 120 1 outgoing warmup_start"
class RecordingEventualMetricsReceiver {
public:
  EventualMetricsReceiver receiver() {
    EventualMetricsReceiver receiver;
    receiver.onMetricsNumberEvent = [this](std::string name, int value, signaling::Topology topology) {
      reports.push_back(fmt::format("number {} {} {}", name, value, topologyNumber(topology)));
    };
    receiver.onScreencaserMetricsEvent = [this](int value, signaling::Topology topology, int width, int height) {
      reports.push_back(fmt::format("screencast {} {} {}x{}", value, topologyNumber(topology), width, height));
    };
    receiver.onCallStartEvent = [this](int value, signaling::Topology topology, metrics::CallDirection direction,
                                       metrics::WarmupStatus warmupStatus) {
      reports.push_back(fmt::format("call_start {} {} {} {}", value, topologyNumber(topology),
                                    metrics::toString(direction), metrics::toString(warmupStatus)));
    };
    return receiver;
  }

  std::vector<std::string> take() { return std::exchange(reports, {}); }

  std::vector<std::string> reports;
};

// A clock the test moves, for a metrics manager whose event times matter.
class TestClock {
public:
  metrics::Manager::Clock clock() {
    return [this] { return metrics::Event::Clock::time_point(m_now.load()); };
  }
  void set(std::chrono::nanoseconds now) { m_now = now; }

private:
  std::atomic<std::chrono::nanoseconds> m_now{std::chrono::nanoseconds(0)};
};

}  // namespace vadiz::test
