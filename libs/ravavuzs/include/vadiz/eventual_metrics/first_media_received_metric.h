#pragma once

// Measures, once per call, how long it took until the first remote media
// arrived and classifies the call by topology and direction; the result goes
// to the call metrics object's onFirstMediaReceived.
//
// Created by the call implementation object and owned by the metrics manager
// it is registered with; the manager calls consume and report under its
// consumer lock, so calls never overlap and need no lock here. They come from
// whichever thread reported the event or runs the consumer pass.

#include <cstdint>
#include <memory>

#include "vadiz/metrics/event_sequence.h"
#include "vadiz/metrics/eventual_metric_consumer.h"
#include "vadiz/metrics/sdk_metrics.h"
#include "vadiz/signaling/commands_enums.h"

namespace vadiz {

class FirstMediaReceivedMetric : public metrics::EventualMetricConsumer {
public:
  explicit FirstMediaReceivedMetric(std::weak_ptr<SdkMetrics> receiver);

  void consume(const metrics::Event& evt) override;
  void report() override;

private:
  std::weak_ptr<SdkMetrics> m_receiver;
  // The events the measurement needs, grouped as the manager groups them.
  metrics::EventGroups m_events;
  signaling::Topology m_topology = signaling::Topology::UNKNOWN;
  // The topology when the call's direction became known.
  signaling::Topology m_topologyAtStart = signaling::Topology::UNKNOWN;
  bool m_firstMediaReceived = false;
  // Reported or given up: nothing more to do for this call.
  bool m_reported = false;
};

}  // namespace vadiz
