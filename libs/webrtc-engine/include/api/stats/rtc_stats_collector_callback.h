#pragma once

// Receives the statistics report that PeerConnectionInterface::GetStats asked
// for. Reference counted: the peer connection keeps the callback until it has
// delivered, on the signaling thread.

#include "api/ref_count.h"
#include "api/scoped_refptr.h"
#include "api/stats/rtc_stats_report.h"

namespace webrtc {

class RTCStatsCollectorCallback : public rtc::RefCountInterface {
public:
  virtual void OnStatsDelivered(const rtc::scoped_refptr<const RTCStatsReport>& report) = 0;

protected:
  ~RTCStatsCollectorCallback() override = default;
};

}  // namespace webrtc
