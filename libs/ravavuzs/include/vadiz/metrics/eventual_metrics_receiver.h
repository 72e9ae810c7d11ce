#pragma once

// Where vadiz::processEventualMetrics sends the one-off call measurements it
// finds: three callbacks that the call metrics object sets up once and owns.
// They are called on the thread that handles the aggregated statistics, one
// report at a time.

#include <functional>
#include <string>

#include "vadiz/metrics/metric_types.h"
#include "vadiz/signaling/commands_enums.h"

namespace vadiz {

struct EventualMetricsReceiver {
  // A named duration in milliseconds ("signaling_connected", "call_warmup").
  std::function<void(std::string name, int value, signaling::Topology topology)> onMetricsNumberEvent;
  // A remote screen share's time to its first frame, with the frame's size.
  std::function<void(int value, signaling::Topology topology, int width, int height)> onScreencaserMetricsEvent;
  // The time from the application's start request to the call's
  // initialisation.
  std::function<void(int value, signaling::Topology topology, metrics::CallDirection direction,
                     metrics::WarmupStatus warmupStatus)>
      onCallStartEvent;
};

}  // namespace vadiz
