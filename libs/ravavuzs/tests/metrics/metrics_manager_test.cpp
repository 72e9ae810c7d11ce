// The metrics manager: events reported from several threads at once reach
// every consumer at once and the groups after a merge; the consumer lock keeps
// consumers from running concurrently; queries, erasure and refusals.

#include "vadiz/metrics/metrics_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "metrics_test_support.h"
#include "test_support/log_capture.h"

namespace vadiz::metrics {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the manager hands it. Flags any call that overlaps another,
// which the manager's consumer lock must rule out.
class RecordingConsumer : public EventualMetricConsumer {
public:
  struct Record {
    std::vector<Event> consumed;
    int reports = 0;
    bool overlapped = false;
  };

  explicit RecordingConsumer(std::shared_ptr<Record> record) : m_record(std::move(record)) {}

  void consume(const Event& evt) override {
    Enter enter(*this);
    m_record->consumed.push_back(evt);
  }

  void report() override {
    Enter enter(*this);
    ++m_record->reports;
  }

private:
  struct Enter {
    explicit Enter(RecordingConsumer& consumer) : m_consumer(consumer) {
      if (m_consumer.m_inside.exchange(true)) m_consumer.m_record->overlapped = true;
    }
    ~Enter() { m_consumer.m_inside = false; }
    RecordingConsumer& m_consumer;
  };

  std::shared_ptr<Record> m_record;
  std::atomic<bool> m_inside{false};
};

// A clock that the test moves.
class TestClock {
public:
  Manager::Clock clock() {
    return [this] { return Event::Clock::time_point(m_now.load()); };
  }
  void set(std::chrono::nanoseconds now) { m_now = now; }

private:
  std::atomic<std::chrono::nanoseconds> m_now{0ns};
};

std::vector<std::int32_t> codesOf(const std::vector<Event>& events) {
  std::vector<std::int32_t> codes;
  for (const auto& evt : events) codes.push_back(evt.code);
  return codes;
}

TEST(MetricsManagerTest, ConcurrentReportersReachEveryConsumerOnceAndTheGroupsInReportOrder) {
  constexpr int kReporters = 6;
  constexpr int kEventsEach = 3000;
  Manager manager;
  auto first = std::make_shared<RecordingConsumer::Record>();
  auto second = std::make_shared<RecordingConsumer::Record>();
  manager.addMetricConsumer(std::make_unique<RecordingConsumer>(first));
  manager.addMetricConsumer(std::make_unique<RecordingConsumer>(second));

  // Reporter t reports codes 0, 1, 2, ... under value t; a consumer pass
  // runs over and over meanwhile.
  std::atomic<bool> reporting{true};
  std::thread passes([&] {
    while (reporting) manager.processConsumers();
  });
  std::vector<std::thread> reporters;
  for (int t = 0; t < kReporters; ++t) {
    reporters.emplace_back([&manager, t] {
      for (int i = 0; i < kEventsEach; ++i) manager.reportEvent(i, static_cast<std::uint64_t>(t));
    });
  }
  for (auto& reporter : reporters) reporter.join();
  reporting = false;
  passes.join();

  for (const auto& record : {first, second}) {
    EXPECT_FALSE(record->overlapped);
    ASSERT_EQ(record->consumed.size(), static_cast<std::size_t>(kReporters * kEventsEach));
    std::vector<int> next(kReporters, 0);
    for (const auto& evt : record->consumed) {
      ASSERT_LT(evt.value, static_cast<std::uint64_t>(kReporters));
      EXPECT_EQ(evt.code, next[evt.value]++) << "events of one reporter arrive in its order";
    }
  }

  manager.mergePendingEvents();
  const auto& groups = manager.eventsByValue();
  ASSERT_EQ(groups.size(), static_cast<std::size_t>(kReporters));
  for (const auto& [value, events] : groups) {
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kEventsEach)) << "group " << value;
    for (int i = 0; i < kEventsEach; ++i) ASSERT_EQ(events[i].code, i) << "group " << value;
  }
}

TEST(MetricsManagerTest, ConsumersSeeAnEventAtOnceTheGroupsOnlyAfterAMerge) {
  TestClock clock;
  Manager manager(clock.clock());
  auto record = std::make_shared<RecordingConsumer::Record>();
  manager.addMetricConsumer(std::make_unique<RecordingConsumer>(record));

  clock.set(5ms);
  manager.reportEvent(MetricEvent::CALL_INIT, 0);
  clock.set(7ms);
  manager.reportEvent(toCode(MetricEvent::CALL_DIRECTION), 1u, kCallDirectionKind, 0u);
  clock.set(9ms);
  manager.reportEvent(MetricEvent::SCREENCAST_STARTED, ExtraData{ScreencastExtraData{3, 4}}, 77);

  const std::vector<Event> expected{
      Event{Event::Clock::time_point(5ms), 0, 2, std::nullopt},
      Event{Event::Clock::time_point(7ms), 0, 4, CallDirection::incoming},
      Event{Event::Clock::time_point(9ms), 77, 7, ScreencastExtraData{3, 4}},
  };
  EXPECT_EQ(record->consumed, expected);
  EXPECT_THAT(manager.eventsByValue(), IsEmpty());

  manager.mergePendingEvents();
  EXPECT_THAT(manager.eventsByValue().at(0), ElementsAre(expected[0], expected[1]));
  EXPECT_THAT(manager.eventsByValue().at(77), ElementsAre(expected[2]));

  // A second merge with nothing queued changes nothing.
  manager.mergePendingEvents();
  EXPECT_EQ(manager.eventsByValue().at(0).size(), 2u);
}

TEST(MetricsManagerTest, StampsWithTheSteadyClockByDefault) {
  Manager manager;
  const auto before = Event::Clock::now();
  manager.reportEvent(0, 0);
  const auto after = Event::Clock::now();
  manager.mergePendingEvents();
  const auto& evt = manager.eventsByValue().at(0).front();
  EXPECT_LE(before, evt.time);
  EXPECT_LE(evt.time, after);
}

TEST(MetricsManagerTest, ABadExtraDataKindLeavesTheEventWithoutExtraData) {
  test_support::LogCapture log;
  Manager manager;
  manager.reportEvent(8, 1u, 9, 5u);
  manager.mergePendingEvents();
  ASSERT_EQ(manager.eventsByValue().at(5).size(), 1u);
  EXPECT_FALSE(manager.eventsByValue().at(5).front().extraData.has_value());
  EXPECT_EQ(test::assertionsIn(log).size(), 1u);
}

TEST(MetricsManagerTest, ConsumerPassReportsEveryConsumerInRegistrationOrder) {
  Manager manager;
  std::vector<int> order;
  struct Numbered : EventualMetricConsumer {
    Numbered(std::vector<int>& order, int number) : order(order), number(number) {}
    void consume(const Event&) override {}
    void report() override { order.push_back(number); }
    std::vector<int>& order;
    int number;
  };
  for (int i = 0; i < 3; ++i) manager.addMetricConsumer(std::make_unique<Numbered>(order, i));

  manager.processConsumers();
  manager.processConsumers();

  EXPECT_THAT(order, ElementsAre(0, 1, 2, 0, 1, 2));
}

TEST(MetricsManagerTest, RefusesAnEmptyConsumer) {
  test_support::LogCapture log;
  Manager manager;

  manager.addMetricConsumer(nullptr);
  manager.reportEvent(1, 0);
  manager.processConsumers();

  EXPECT_TRUE(test::hasAssertion(log, "recv.get() != nullptr", "Eventual metrics consumer must be non empty"));
  EXPECT_TRUE(manager.hasEventSequence(std::vector<std::int32_t>{1}));
}

TEST(MetricsManagerTest, AFailingConsumerReachesNeitherTheReporterNorTheOtherConsumers) {
  test_support::LogCapture log;
  struct Throwing : EventualMetricConsumer {
    void consume(const Event&) override { throw std::runtime_error("consume broke"); }
    void report() override { throw std::runtime_error("report broke"); }
  };
  Manager manager;
  auto record = std::make_shared<RecordingConsumer::Record>();
  manager.addMetricConsumer(std::make_unique<Throwing>());
  manager.addMetricConsumer(std::make_unique<RecordingConsumer>(record));

  EXPECT_NO_THROW(manager.reportEvent(3, 0));
  EXPECT_NO_THROW(manager.processConsumers());

  EXPECT_EQ(record->consumed.size(), 1u);
  EXPECT_EQ(record->reports, 1);
  EXPECT_TRUE(log.contains(spdlog::level::err, "Eventual metrics consumer failed: consume broke"));
  EXPECT_TRUE(log.contains(spdlog::level::err, "Eventual metrics consumer failed: report broke"));
  // The locks were released: the manager still works.
  manager.reportEvent(4, 0);
  EXPECT_EQ(record->consumed.size(), 2u);
}

TEST(MetricsManagerTest, AConsumerCallingBackIsRefusedInsteadOfSpinningForever) {
  test_support::LogCapture log;
  struct CallingBack : EventualMetricConsumer {
    explicit CallingBack(Manager& manager) : manager(manager) {}
    void consume(const Event& evt) override {
      if (evt.code == 1) manager.reportEvent(2, 0);
    }
    void report() override { manager.processConsumers(); }
    Manager& manager;
  };
  Manager manager;
  manager.addMetricConsumer(std::make_unique<CallingBack>(manager));

  manager.reportEvent(1, 0);
  manager.processConsumers();

  EXPECT_EQ(test::assertionsIn(log).size(), 2u);
  // The event reported from inside still counts; it just skipped the
  // consumers.
  manager.mergePendingEvents();
  EXPECT_THAT(codesOf(manager.eventsByValue().at(0)), ElementsAre(2, 1));
}

struct QueryCase {
  std::string name;
  std::vector<std::pair<std::uint64_t, std::int32_t>> events;  // value, code
  bool callStartingToInit;
  bool callStartingToConnected;
  bool screencastStartToFirstFrame;
};

// Test names already tell the case; print just the name.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

class MetricsManagerQueryTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(MetricsManagerQueryTest, MergesAndLooksForTheRun) {
  Manager manager;
  for (const auto& [value, code] : GetParam().events) manager.reportEvent(code, value);

  EXPECT_EQ(manager.hasCallStartingToInit(), GetParam().callStartingToInit);
  EXPECT_EQ(manager.hasCallStartingToConnected(), GetParam().callStartingToConnected);
  EXPECT_EQ(manager.hasScreencastStartToFirstFrame(), GetParam().screencastStartToFirstFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, MetricsManagerQueryTest,
    ::testing::Values(QueryCase{"Nothing", {}, false, false, false},
                      QueryCase{"StartAndInit", {{0, 1}, {0, 2}}, true, false, false},
                      QueryCase{"StartInitConnected", {{0, 0}, {0, 1}, {0, 2}, {0, 3}}, true, true, false},
                      QueryCase{"InitBeforeStart", {{0, 2}, {0, 1}}, false, false, false},
                      QueryCase{"StartAndInitInDifferentGroups", {{0, 1}, {9, 2}}, false, false, false},
                      QueryCase{"ScreenShareWithFirstFrame", {{42, 7}, {42, 9}, {42, 8}}, false, false, true},
                      QueryCase{"FirstFrameOfAnotherParticipant", {{42, 7}, {43, 8}}, false, false, false},
                      QueryCase{"ScreenShareWithoutFirstFrame", {{42, 7}, {42, 9}}, false, false, false}),
    [](const auto& info) { return info.param.name; });

class MetricsManagerEraseTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (std::int32_t code : {1, 2, 3, 1}) m_manager.reportEvent(code, 0);
    for (std::int32_t code : {7, 9, 8, 9}) m_manager.reportEvent(code, 42);
    for (std::int32_t code : {7, 9}) m_manager.reportEvent(code, 43);
    m_manager.mergePendingEvents();
  }

  std::vector<std::int32_t> codes(std::uint64_t value) const {
    const auto& groups = m_manager.eventsByValue();
    const auto group = groups.find(value);
    return group == groups.end() ? std::vector<std::int32_t>{} : codesOf(group->second);
  }

  Manager m_manager;
};

TEST_F(MetricsManagerEraseTest, WithinGroupsRemovesTheCodesOnlyThere) {
  m_manager.eraseEvents({1, 7, 8}, {0, 42});

  EXPECT_THAT(codes(0), ElementsAre(2, 3));
  EXPECT_THAT(codes(42), ElementsAre(9, 9));
  EXPECT_THAT(codes(43), ElementsAre(7, 9));
}

TEST_F(MetricsManagerEraseTest, InAllGroupsRemovesTheCodesEverywhere) {
  m_manager.eraseEvents({9});

  EXPECT_THAT(codes(0), ElementsAre(1, 2, 3, 1));
  EXPECT_THAT(codes(42), ElementsAre(7, 8));
  EXPECT_THAT(codes(43), ElementsAre(7));
}

TEST_F(MetricsManagerEraseTest, NoGroupsOrNoCodesRemoveNothing) {
  m_manager.eraseEvents({1, 2, 3, 7, 8, 9}, {});
  m_manager.eraseEvents({}, {0, 42, 43});
  m_manager.eraseEvents({}, {});
  m_manager.eraseEvents({1}, {12345});

  EXPECT_THAT(codes(0), ElementsAre(1, 2, 3, 1));
  EXPECT_THAT(codes(42), ElementsAre(7, 9, 8, 9));
  EXPECT_THAT(codes(43), ElementsAre(7, 9));
}

TEST_F(MetricsManagerEraseTest, AnEmptiedGroupIsGone) {
  m_manager.eraseEvents({7, 9}, {43});
  EXPECT_FALSE(m_manager.eventsByValue().contains(43));
  EXPECT_THAT(codes(42), ElementsAre(7, 9, 8, 9));
}

}  // namespace
}  // namespace vadiz::metrics
