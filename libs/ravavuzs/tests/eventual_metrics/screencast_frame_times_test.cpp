// Screen-share frame times collected per statistics record: frames decoded
// since the previous report plus up to 30 earlier ones, and no history for a
// share that restarted.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "recording_receivers.h"
#include "vadiz/eventual_metrics/metrics_eventual_stat.h"

namespace vadiz {
namespace {

using namespace std::chrono_literals;
using metrics::MetricEvent;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint64_t kAlice = 0x1111;
constexpr std::uint64_t kBob = 0x2222;

std::deque<std::int64_t> range(std::int64_t first, std::int64_t last) {
  std::deque<std::int64_t> times;
  for (std::int64_t t = first; t <= last; ++t) times.push_back(t);
  return times;
}

class ScreencastFrameTimesTest : public ::testing::Test {
protected:
  void frame(std::int64_t timeNs, std::uint64_t participant) {
    m_clock.set(std::chrono::nanoseconds(timeNs));
    m_manager.reportEvent(MetricEvent::SCREENCAST_FRAME, participant);
  }

  // One statistics report: the record it builds becomes the previous one.
  const ScreencastFrameTimes& nextRecord() {
    m_previous = std::exchange(m_current, {});
    collectScreencastFrameTimes(m_previous, m_current, m_manager);
    return m_current;
  }

  test::TestClock m_clock;
  metrics::Manager m_manager{m_clock.clock()};
  ScreencastFrameTimes m_previous;
  ScreencastFrameTimes m_current;
};

TEST_F(ScreencastFrameTimesTest, FramesGoToTheirParticipantAndLeaveTheManager) {
  frame(100, kAlice);
  frame(150, kBob);
  frame(200, kAlice);

  const auto& record = nextRecord();

  ASSERT_EQ(record.size(), 2u);
  EXPECT_EQ(record.at(kAlice), (ScreencastFrameTimesEntry{{100, 200}, 0}));
  EXPECT_EQ(record.at(kBob), (ScreencastFrameTimesEntry{{150}, 0}));
  EXPECT_FALSE(m_manager.hasEventSequence(std::vector<std::int32_t>{9}));
}

TEST_F(ScreencastFrameTimesTest, CarriesTheLastThirtyTimesOverInFront) {
  for (std::int64_t t = 1; t <= 40; ++t) frame(t, kAlice);
  for (std::int64_t t = 1; t <= 5; ++t) frame(1000 + t, kBob);
  nextRecord();

  frame(41, kAlice);
  frame(42, kAlice);
  const auto& record = nextRecord();

  auto aliceTimes = range(11, 42);
  EXPECT_EQ(record.at(kAlice), (ScreencastFrameTimesEntry{aliceTimes, 30}));
  // Bob decoded nothing new: his whole short history is kept.
  EXPECT_EQ(record.at(kBob), (ScreencastFrameTimesEntry{range(1001, 1005), 5}));

  // Carried-over times count again as history next time.
  const auto& later = nextRecord();
  EXPECT_EQ(later.at(kAlice), (ScreencastFrameTimesEntry{range(13, 42), 30}));
}

TEST_F(ScreencastFrameTimesTest, ARestartedShareBeginsWithoutHistoryUntilItsFirstFrameIsMeasured) {
  for (std::int64_t t = 1; t <= 10; ++t) frame(t, kAlice);
  frame(500, kBob);
  nextRecord();

  // Alice restarts her share; her first frame is not measured yet.
  m_manager.reportEvent(MetricEvent::SCREENCAST_STARTED, kAlice);
  frame(20, kAlice);
  const auto& restarted = nextRecord();
  EXPECT_EQ(restarted.at(kAlice), (ScreencastFrameTimesEntry{{20}, 0}));
  EXPECT_EQ(restarted.at(kBob), (ScreencastFrameTimesEntry{{500}, 1}));

  // While the start stays unmeasured, nothing is carried.
  frame(21, kAlice);
  EXPECT_EQ(nextRecord().at(kAlice), (ScreencastFrameTimesEntry{{21}, 0}));

  // Once the first frame is reported, the start is erased and history is
  // carried again.
  m_manager.reportEvent(MetricEvent::SCREENCAST_FIRST_FRAME, metrics::ScreencastExtraData{2, 2}, kAlice);
  test::RecordingEventualMetricsReceiver receiver;
  processEventualMetrics(signaling::Topology::SERVER, receiver.receiver(), m_manager);
  ASSERT_EQ(receiver.reports.size(), 1u);
  frame(22, kAlice);
  EXPECT_EQ(nextRecord().at(kAlice), (ScreencastFrameTimesEntry{{21, 22}, 1}));
}

TEST_F(ScreencastFrameTimesTest, NothingDecodedGivesNoEntries) {
  EXPECT_THAT(nextRecord(), IsEmpty());
}

TEST_F(ScreencastFrameTimesTest, AnEmptyEarlierEntryStillGetsAnEntry) {
  ScreencastFrameTimes previous{{kAlice, ScreencastFrameTimesEntry{{}, 4}}};
  ScreencastFrameTimes current;
  collectScreencastFrameTimes(previous, current, m_manager);
  EXPECT_EQ(current, (ScreencastFrameTimes{{kAlice, ScreencastFrameTimesEntry{{}, 0}}}));
}

TEST_F(ScreencastFrameTimesTest, OtherEventsStayWithTheManager) {
  m_manager.reportEvent(MetricEvent::CALL_STARTING, 0);
  frame(5, kAlice);
  m_manager.reportEvent(MetricEvent::CALL_INIT, 0);
  nextRecord();
  EXPECT_TRUE(m_manager.hasCallStartingToInit());
  EXPECT_EQ(m_manager.eventsByValue().count(kAlice), 0u);
}

}  // namespace
}  // namespace vadiz
