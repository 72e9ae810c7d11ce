// The one-off call measurements made from metric events: events are reported
// to a manager over time, statistics reports come in between, and each
// measurement reaches the receiver exactly once.

#include "vadiz/eventual_metrics/metrics_eventual_stat.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "../metrics/metrics_test_support.h"
#include "recording_receivers.h"
#include "test_support/log_capture.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using metrics::CallDirection;
using metrics::ExtraData;
using metrics::MetricEvent;
using metrics::ScreencastExtraData;
using metrics::WarmupStatus;
using signaling::Topology;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint64_t kAlice = 0x1111;
constexpr std::uint64_t kBob = 0x2222;

class EventualMetricsTest : public ::testing::Test {
protected:
  void at(std::chrono::nanoseconds time, MetricEvent event, std::uint64_t value = 0) {
    m_clock.set(time);
    m_manager.reportEvent(event, value);
  }
  void at(std::chrono::nanoseconds time, MetricEvent event, ExtraData extra, std::uint64_t value = 0) {
    m_clock.set(time);
    m_manager.reportEvent(event, extra, value);
  }

  // One statistics report.
  std::vector<std::string> statistics(Topology topology) {
    processEventualMetrics(topology, m_receiver.receiver(), m_manager);
    return m_receiver.take();
  }

  test::TestClock m_clock;
  metrics::Manager m_manager{m_clock.clock()};
  test::RecordingEventualMetricsReceiver m_receiver;
};

TEST_F(EventualMetricsTest, CallStartIsReportedOnceWithItsThreeMeasurements) {
  at(0ms, MetricEvent::SDK_CREATED);
  at(0ms, MetricEvent::CALL_STARTING, WarmupStatus::warmup_start);
  at(120ms, MetricEvent::CALL_INIT);
  at(900ms, MetricEvent::CONVERSATION_CONNECTED);

  EXPECT_THAT(statistics(Topology::DIRECT), ElementsAre("number signaling_connected 900 1", "number call_warmup 120 1",
                                                        "call_start 120 1 outgoing warmup_start"));
  EXPECT_THAT(statistics(Topology::DIRECT), IsEmpty());
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());
}

TEST_F(EventualMetricsTest, CallStartWaitsForTheSignalingConnection) {
  at(0ms, MetricEvent::CALL_STARTING, WarmupStatus::warmup_inprogress);
  at(50ms, MetricEvent::CALL_INIT);
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());

  at(1500ms, MetricEvent::CONVERSATION_CONNECTED);
  EXPECT_THAT(statistics(Topology::SERVER), ElementsAre("number signaling_connected 1500 2", "number call_warmup 50 2",
                                                        "call_start 50 2 join warmup_inprogress"));
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());
}

TEST_F(EventualMetricsTest, ConnectionWithoutInitReportsNothing) {
  at(0ms, MetricEvent::CALL_STARTING, WarmupStatus::warmup_start);
  at(700ms, MetricEvent::CONVERSATION_CONNECTED);
  EXPECT_THAT(statistics(Topology::DIRECT), IsEmpty());

  at(800ms, MetricEvent::CALL_INIT);
  EXPECT_THAT(statistics(Topology::DIRECT), ElementsAre("number signaling_connected 700 1", "number call_warmup 800 1",
                                                        "call_start 800 1 outgoing warmup_start"));
}

TEST_F(EventualMetricsTest, CallStartWithoutWarmupStatusCountsAsFinished) {
  at(0ms, MetricEvent::CALL_STARTING);
  at(10ms, MetricEvent::CALL_INIT);
  at(20ms, MetricEvent::CONVERSATION_CONNECTED);

  EXPECT_THAT(statistics(Topology::UNKNOWN), ElementsAre("number signaling_connected 20 0", "number call_warmup 10 0",
                                                         "call_start 10 0 outgoing warmup_finished"));
}

TEST_F(EventualMetricsTest, DurationsAreTruncatedToWholeMilliseconds) {
  at(5s, MetricEvent::CALL_STARTING, WarmupStatus::warmup_start);
  at(5s + 999'900ns, MetricEvent::CALL_INIT);
  at(5s + 1'999'999ns, MetricEvent::CONVERSATION_CONNECTED);

  EXPECT_THAT(statistics(Topology::DIRECT), ElementsAre("number signaling_connected 1 1", "number call_warmup 0 1",
                                                        "call_start 0 1 outgoing warmup_start"));
}

TEST_F(EventualMetricsTest, ScreenShareFirstFrameIsReportedOncePerShare) {
  at(10s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(10s + 100ms, MetricEvent::SCREENCAST_FRAME, kAlice);
  at(10s + 750ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{1920, 1080}, kAlice);

  EXPECT_THAT(statistics(Topology::SERVER), ElementsAre("screencast 750 2 1920x1080"));
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());

  // The same participant shares again.
  at(20s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(20s + 40ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{1280, 720}, kAlice);
  EXPECT_THAT(statistics(Topology::SERVER), ElementsAre("screencast 40 2 1280x720"));
}

TEST_F(EventualMetricsTest, TwoSharingParticipantsAreMeasuredEachFromTheirOwnEvents) {
  at(10s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(11s, MetricEvent::SCREENCAST_STARTED, kBob);
  at(11s + 200ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{800, 600}, kBob);
  at(11s + 500ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{1920, 1080}, kAlice);

  EXPECT_THAT(statistics(Topology::SERVER), ElementsAre("screencast 1500 2 1920x1080", "screencast 200 2 800x600"));
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());
}

TEST_F(EventualMetricsTest, AShareWithoutFirstFrameStaysUnreported) {
  at(10s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(12s, MetricEvent::SCREENCAST_STARTED, kBob);
  at(12s + 300ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{640, 480}, kBob);

  EXPECT_THAT(statistics(Topology::DIRECT), ElementsAre("screencast 300 1 640x480"));
  EXPECT_THAT(statistics(Topology::DIRECT), IsEmpty());

  // Alice's start is still held and completes later.
  at(30s, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{320, 240}, kAlice);
  EXPECT_THAT(statistics(Topology::DIRECT), ElementsAre("screencast 20000 1 320x240"));
}

TEST_F(EventualMetricsTest, FirstFrameWithoutSizeReportsZeroSize) {
  at(1s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(2s, MetricEvent::SCREENCAST_FIRST_FRAME, kAlice);
  EXPECT_THAT(statistics(Topology::SERVER), ElementsAre("screencast 1000 2 0x0"));
}

TEST_F(EventualMetricsTest, CallStartAndScreenShareGoOutInOneReport) {
  at(0ms, MetricEvent::CALL_STARTING, WarmupStatus::warmup_start);
  at(100ms, MetricEvent::CALL_INIT);
  at(300ms, MetricEvent::CONVERSATION_CONNECTED);
  at(5s, MetricEvent::SCREENCAST_STARTED, kBob);
  at(5s + 250ms, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{1024, 768}, kBob);

  EXPECT_THAT(statistics(Topology::SERVER),
              ElementsAre("screencast 250 2 1024x768", "number signaling_connected 300 2", "number call_warmup 100 2",
                          "call_start 100 2 join warmup_start"));
  EXPECT_THAT(statistics(Topology::SERVER), IsEmpty());
}

TEST_F(EventualMetricsTest, AReceiverWithEmptyCallbacksIsReportedAndTheRestStillWorks) {
  test_support::LogCapture log;
  at(0ms, MetricEvent::CALL_STARTING, WarmupStatus::warmup_start);
  at(10ms, MetricEvent::CALL_INIT);
  at(30ms, MetricEvent::CONVERSATION_CONNECTED);
  at(1s, MetricEvent::SCREENCAST_STARTED, kAlice);
  at(2s, MetricEvent::SCREENCAST_FIRST_FRAME, ScreencastExtraData{1, 1}, kAlice);

  auto partial = m_receiver.receiver();
  partial.onScreencaserMetricsEvent = nullptr;
  partial.onCallStartEvent = nullptr;
  processEventualMetrics(Topology::DIRECT, partial, m_manager);

  EXPECT_THAT(m_receiver.take(), ElementsAre("number signaling_connected 30 1", "number call_warmup 10 1"));
  using metrics::test::hasAssertion;
  EXPECT_FALSE(hasAssertion(log, "receiver.onMetricsNumberEvent", "", "processEventualMetrics"));
  EXPECT_TRUE(hasAssertion(log, "receiver.onScreencaserMetricsEvent", "", "processEventualMetrics"));
  EXPECT_TRUE(hasAssertion(log, "receiver.onCallStartEvent", "", "processEventualMetrics"));

  // The measurements count as made.
  EXPECT_THAT(statistics(Topology::DIRECT), IsEmpty());
}

}  // namespace
}  // namespace vadiz
