#pragma once

// A measurement that watches call metric events as they are reported and
// reports its own result later. Registered with (and owned by)
// vadiz::metrics::Manager, which calls consume and report while holding its
// consumer lock: calls never overlap, but they come from whichever thread
// reported the event or runs the manager's consumer pass. A consumer must not
// call back into the manager from either operation.

#include "vadiz/metrics/metric_event.h"

namespace vadiz::metrics {

class EventualMetricConsumer {
public:
  virtual ~EventualMetricConsumer() = default;

  // Every reported event, in report order, at the moment it is reported.
  virtual void consume(const Event& evt) = 0;

  // The manager's consumer pass: publish what can be published.
  virtual void report() = 0;

protected:
  EventualMetricConsumer() = default;
  EventualMetricConsumer(const EventualMetricConsumer&) = default;
  EventualMetricConsumer& operator=(const EventualMetricConsumer&) = default;
};

}  // namespace vadiz::metrics
