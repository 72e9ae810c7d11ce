#pragma once

// Turns the call metric events that the manager holds into the one-off
// measurements of a call (time to the signaling connection, warm-up and call
// start, a remote screen share's time to its first frame) and collects the
// screen-share frame times between statistics reports. Free functions, run
// by the handler of aggregated statistics on its thread, one report at a time;
// they use the manager's grouped events, which only that thread touches.

#include "vadiz/eventual_metrics/screencast_frame_times.h"
#include "vadiz/metrics/eventual_metrics_receiver.h"
#include "vadiz/metrics/metrics_manager.h"
#include "vadiz/signaling/commands_enums.h"

namespace vadiz {

// Reports each measurement whose events are complete to `receiver` and erases
// the events it measured, so each is reported once per call. Events of
// measurements not yet complete stay for a later report.
void processEventualMetrics(signaling::Topology topology, const EventualMetricsReceiver& receiver,
                            metrics::Manager& manager);

// Moves the frame times of screen-share frames decoded since the last report
// out of the manager into `current`, and carries up to
// kMaxCarriedOverFrameTimes times per participant over from `previous`,
// except for participants whose screen share has restarted and not yet shown
// its first frame.
void collectScreencastFrameTimes(const ScreencastFrameTimes& previous, ScreencastFrameTimes& current,
                                 metrics::Manager& manager);

}  // namespace vadiz
