// The first-media measurement as a consumer of a real metrics manager: events
// are reported over time, consumer passes run in between, and the call
// metrics object hears about the first media at most once per call.

#include "vadiz/eventual_metrics/first_media_received_metric.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../metrics/metrics_test_support.h"
#include "recording_receivers.h"
#include "test_support/death_test.h"
#include "test_support/log_capture.h"
#include "vadiz/eventual_metrics/metrics_types_convert.h"
#include "vadiz/metrics/metrics_manager.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using metrics::CallDirection;
using metrics::ExtraData;
using metrics::MetricEvent;
using signaling::Topology;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

ExtraData topologyOf(Topology topology) {
  return toMetricsTopology(topology);
}

// One reported event, or (code -1) a consumer pass.
struct Step {
  std::int64_t ms;
  std::int32_t code;
  std::optional<ExtraData> extra;
};

constexpr std::int32_t kPass = -1;

Step event(std::int64_t ms, MetricEvent code, std::optional<ExtraData> extra = std::nullopt) {
  return Step{ms, metrics::toCode(code), std::move(extra)};
}
Step pass() {
  return Step{0, kPass, std::nullopt};
}

class FirstMediaReceivedMetricTest : public ::testing::Test {
protected:
  void SetUp() override { m_manager.addMetricConsumer(std::make_unique<FirstMediaReceivedMetric>(m_receiver)); }

  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      if (step.code == kPass) {
        m_manager.processConsumers();
        continue;
      }
      m_clock.set(std::chrono::milliseconds(step.ms));
      if (step.extra) {
        m_manager.reportEvent(step.code, *step.extra, 0);
      } else {
        m_manager.reportEvent(step.code, 0);
      }
    }
    m_manager.processConsumers();
  }

  test::TestClock m_clock;
  metrics::Manager m_manager{m_clock.clock()};
  std::shared_ptr<test::RecordingSdkMetrics> m_receiver = std::make_shared<test::RecordingSdkMetrics>();
};

struct ScenarioCase {
  std::string name;
  std::vector<Step> steps;
  std::vector<std::string> reports;
};

// Test names already tell the case; print just the name.
void PrintTo(const ScenarioCase& c, std::ostream* os) {
  *os << c.name;
}

class FirstMediaScenarioTest : public FirstMediaReceivedMetricTest,
                               public ::testing::WithParamInterface<ScenarioCase> {};

TEST_P(FirstMediaScenarioTest, ReportsTheClassifiedMeasurementOnce) {
  run(GetParam().steps);
  EXPECT_EQ(m_receiver->reports, GetParam().reports);
  // Later passes add nothing.
  m_manager.processConsumers();
  EXPECT_EQ(m_receiver->reports, GetParam().reports);
}

const auto kDirect = topologyOf(Topology::DIRECT);
const auto kServer = topologyOf(Topology::SERVER);

INSTANTIATE_TEST_SUITE_P(
    Calls, FirstMediaScenarioTest,
    ::testing::Values(
        ScenarioCase{"DirectOutgoing",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(1200, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 1200 1 direct_outgoing"}},
        ScenarioCase{"DirectIncoming",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::incoming),
                      event(800, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 800 1 direct_incoming"}},
        ScenarioCase{"DirectJoinByDirection",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(100, MetricEvent::CALL_DIRECTION, CallDirection::join),
                      event(400, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 300 1 direct_join"}},
        ScenarioCase{"DirectWithoutDirectionCountsAsOutgoing",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect), event(0, MetricEvent::CALL_DIRECTION),
                      event(250, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 250 1 direct_outgoing"}},
        ScenarioCase{"DirectMeasuredFromThePeerWhenAudioPrecedesTheDirection",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect), event(0, MetricEvent::PEER_JOINED),
                      event(300, MetricEvent::FIRST_AUDIO_RECEIVED),
                      event(500, MetricEvent::CALL_DIRECTION, CallDirection::outgoing)},
                     {"first_media 300 1 direct_join"}},
        ScenarioCase{"TheLaterOfTwoDirectionsStartsTheMeasurement",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(100, MetricEvent::CALL_DIRECTION, CallDirection::incoming),
                      event(1000, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 900 1 direct_incoming"}},
        ScenarioCase{"ServerJoinMeasuredFromTheConnection",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::join),
                      event(200, MetricEvent::CONVERSATION_CONNECTED), event(900, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 700 2 server_join_server"}},
        ScenarioCase{"ServerIncoming",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::incoming),
                      event(200, MetricEvent::CONVERSATION_CONNECTED), event(600, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 600 2 server_incoming"}},
        ScenarioCase{"ServerOutgoingCountsAsIncoming",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer),
                      event(50, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(450, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 400 2 server_incoming"}},
        ScenarioCase{"ServerWithoutDirectionMeasuredFromConnectionAndPeer",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer), event(0, MetricEvent::CONVERSATION_CONNECTED),
                      event(100, MetricEvent::PEER_JOINED), event(400, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 400 2 server_join_server"}},
        ScenarioCase{
            "MovedFromDirectToServerBeforeMedia",
            {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
             event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
             event(1000, MetricEvent::TOPOLOGY_CHANGED, kServer), event(2500, MetricEvent::FIRST_AUDIO_RECEIVED)},
            {"first_media 2500 2 server_change_topology"}},
        ScenarioCase{
            "TopologyArrivingAfterTheMediaStillReports",
            {event(0, MetricEvent::CALL_DIRECTION, CallDirection::incoming),
             event(700, MetricEvent::FIRST_AUDIO_RECEIVED), pass(), event(900, MetricEvent::TOPOLOGY_CHANGED, kDirect)},
            {"first_media 700 1 direct_incoming"}},
        ScenarioCase{"NoMediaNoReport",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(100, MetricEvent::CONVERSATION_CONNECTED)},
                     {}},
        ScenarioCase{"NoTopologyNoReport",
                     {event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(100, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {}},
        ScenarioCase{
            "ServerJoinWithoutConnectionWaits",
            {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer),
             event(0, MetricEvent::CALL_DIRECTION, CallDirection::join), event(500, MetricEvent::FIRST_AUDIO_RECEIVED)},
            {}},
        ScenarioCase{
            "ALaterEventCompletesAWaitingMeasurement",
            {event(0, MetricEvent::TOPOLOGY_CHANGED, kServer),
             event(0, MetricEvent::CALL_DIRECTION, CallDirection::join), event(500, MetricEvent::FIRST_AUDIO_RECEIVED),
             pass(), event(600, MetricEvent::CONVERSATION_CONNECTED), event(900, MetricEvent::FIRST_AUDIO_RECEIVED)},
            {"first_media 300 2 server_join_server"}},
        ScenarioCase{
            "EventsAfterTheReportChangeNothing",
            {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
             event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
             event(100, MetricEvent::FIRST_AUDIO_RECEIVED), pass(), event(200, MetricEvent::TOPOLOGY_CHANGED, kServer),
             event(300, MetricEvent::CALL_DIRECTION, CallDirection::join),
             event(400, MetricEvent::CONVERSATION_CONNECTED), event(500, MetricEvent::FIRST_AUDIO_RECEIVED)},
            {"first_media 100 1 direct_outgoing"}},
        ScenarioCase{"UnrelatedEventsAreIgnored",
                     {event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
                      event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
                      event(10, MetricEvent::CALL_STARTING), event(20, MetricEvent::SCREENCAST_STARTED),
                      event(30, MetricEvent::SDK_CREATED), event(40, MetricEvent::FIRST_AUDIO_RECEIVED)},
                     {"first_media 40 1 direct_outgoing"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(FirstMediaReceivedMetricTest, TopologyEventWithoutExtraDataIsReportedAndLeavesNoTopology) {
  test_support::LogCapture log;
  run({event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect), event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
       event(0, MetricEvent::TOPOLOGY_CHANGED), event(100, MetricEvent::FIRST_AUDIO_RECEIVED)});

  EXPECT_THAT(m_receiver->reports, IsEmpty());
  EXPECT_TRUE(metrics::test::hasAssertion(log, "evt.extraData.has_value()",
                                          "TOPOLOGY_CHANGED event must have its actual value", "extractTopology"));
}

TEST_F(FirstMediaReceivedMetricTest, TopologyEventWithOtherExtraDataIsReportedAndLeavesNoTopology) {
  test_support::LogCapture log;
  run({event(0, MetricEvent::TOPOLOGY_CHANGED, CallDirection::join),
       event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing), event(100, MetricEvent::FIRST_AUDIO_RECEIVED)});

  EXPECT_THAT(m_receiver->reports, IsEmpty());
  EXPECT_TRUE(metrics::test::hasAssertion(
      log, "false", "wrong type of extra data specified, expected TopologyExtraData", "extractTopology"));
}

TEST_F(FirstMediaReceivedMetricTest, DirectionEventWithOtherExtraDataIsReportedAndHasNoDirection) {
  test_support::LogCapture log;
  run({event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
       event(0, MetricEvent::CALL_DIRECTION, metrics::WarmupStatus::warmup_start),
       event(350, MetricEvent::FIRST_AUDIO_RECEIVED)});

  EXPECT_THAT(m_receiver->reports, ElementsAre("first_media 350 1 direct_outgoing"));
  EXPECT_TRUE(metrics::test::hasAssertion(
      log, "false", "wrong type of extra data specified, expected CallType or CallDirection", "append"));
}

TEST_F(FirstMediaReceivedMetricTest, ASecondMatchIsReportedAndDropped) {
  test_support::LogCapture log;
  // The topology arrives late, so two measurements pile up before a pass.
  run({event(0, MetricEvent::CALL_DIRECTION, CallDirection::incoming), event(100, MetricEvent::FIRST_AUDIO_RECEIVED),
       event(200, MetricEvent::CALL_DIRECTION, CallDirection::outgoing), event(500, MetricEvent::FIRST_AUDIO_RECEIVED),
       event(600, MetricEvent::TOPOLOGY_CHANGED, kDirect)});

  EXPECT_THAT(m_receiver->reports, ElementsAre("first_media 100 1 direct_incoming"));
  EXPECT_TRUE(metrics::test::hasAssertion(log, "!m_result.has_value()",
                                          "First media received report must be only one per call", "append"));
}

using FirstMediaReceivedMetricDeathTest = FirstMediaReceivedMetricTest;

TEST_F(FirstMediaReceivedMetricDeathTest, AnUnknownDirectionStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        test_support::logToStderr();
        run({event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect),
             event(0, MetricEvent::CALL_DIRECTION, static_cast<CallDirection>(7)),
             event(90, MetricEvent::FIRST_AUDIO_RECEIVED)});
      },
      "VADIZ_UNREACHABLE was reached.*in function 'getP2PCallTypeFromDirection'");
}

TEST_F(FirstMediaReceivedMetricTest, AGoneReceiverAbandonsTheMeasurement) {
  test_support::LogCapture log;
  std::weak_ptr<test::RecordingSdkMetrics> watched = m_receiver;
  m_receiver.reset();
  EXPECT_TRUE(watched.expired());

  run({event(0, MetricEvent::TOPOLOGY_CHANGED, kDirect), event(0, MetricEvent::CALL_DIRECTION, CallDirection::outgoing),
       event(100, MetricEvent::FIRST_AUDIO_RECEIVED), pass(), pass()});

  EXPECT_EQ(log.count("First media received metric: skipped due to internal error"), 1u);
  EXPECT_TRUE(log.contains(spdlog::level::warn, "First media received metric: skipped due to internal error"));
}

TEST_F(FirstMediaReceivedMetricTest, NoPassBeforeMediaMeansNoReport) {
  // Passes with a topology but before any media do nothing, and do not give
  // up either.
  run({event(0, MetricEvent::TOPOLOGY_CHANGED, kServer), pass(),
       event(10, MetricEvent::CALL_DIRECTION, CallDirection::incoming), pass()});
  EXPECT_THAT(m_receiver->reports, IsEmpty());
  run({event(610, MetricEvent::FIRST_AUDIO_RECEIVED)});
  EXPECT_THAT(m_receiver->reports, ElementsAre("first_media 600 2 server_incoming"));
}

}  // namespace
}  // namespace vadiz
