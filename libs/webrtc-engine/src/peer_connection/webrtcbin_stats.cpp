#include "peer_connection/webrtcbin_stats.h"

namespace webrtc {

rtc::scoped_refptr<const RTCStatsReport> WebrtcbinStats::BuildReport(const GstStructure* reply, Timestamp timestamp) {
  (void)reply;  // no statistics object is converted yet
  return RTCStatsReport::Create(timestamp);
}

}  // namespace webrtc
