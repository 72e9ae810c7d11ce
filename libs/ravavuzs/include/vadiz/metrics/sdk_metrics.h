#pragma once

// The call metrics object: the interface through which the call core reports
// what happens in a call to the metrics collector, which turns each report
// into a statistics record. One object per program run, owned through
// std::shared_ptr; callbacks that outlive a call hold it weakly. Every
// operation may be called from any thread and never calls back.
//
// Only the operations the call core calls so far are declared; the collector
// adds the rest as it is built.

#include <memory>

#include "vadiz/metrics/metric_types.h"
#include "vadiz/signaling/commands_enums.h"

namespace vadiz {

class SdkMetrics : public std::enable_shared_from_this<SdkMetrics> {
public:
  virtual ~SdkMetrics() = default;

  // Once per call, when the first remote media arrived: the time it took, the
  // call's topology and how the call is classified.
  virtual void onFirstMediaReceived(int durationMs, signaling::Topology topology, metrics::FirstMediaType callType) = 0;

protected:
  SdkMetrics() = default;
  SdkMetrics(const SdkMetrics&) = default;
  SdkMetrics& operator=(const SdkMetrics&) = default;
};

}  // namespace vadiz
