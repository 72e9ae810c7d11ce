#pragma once

// Turns the reply of webrtcbin's "get-stats" into the statistics report that
// GetStats delivers. The one place statistics are converted, so that support
// for more statistics types extends this class alone; so far the report
// carries its timestamp only. Stateless; any thread.

#include <gst/gst.h>

#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"
#include "api/units/timestamp.h"

namespace webrtc {

class WebrtcbinStats {
public:
  // `reply` may be null (webrtcbin closed, or the request failed).
  static rtc::scoped_refptr<const RTCStatsReport> BuildReport(const GstStructure* reply, Timestamp timestamp);
};

}  // namespace webrtc
