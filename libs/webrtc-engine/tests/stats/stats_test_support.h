#pragma once

// Checks shared by the statistics tests.

#include "api/stats/rtc_stats_report.h"

namespace webrtc::test {

// Every id an object of `report` refers to names an object of the report, of
// the type the reference calls for.
void ExpectReferencesResolve(const RTCStatsReport& report);

}  // namespace webrtc::test
