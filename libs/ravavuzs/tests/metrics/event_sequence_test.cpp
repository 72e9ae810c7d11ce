// The search for ordered runs of metric events and their durations.

#include "vadiz/metrics/event_sequence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace vadiz::metrics {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Event i of a group is reported at i milliseconds, so a match can be told by
// the positions of its events.
std::vector<Event> groupOf(std::uint64_t value, const std::vector<std::int32_t>& codes) {
  std::vector<Event> events;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    events.push_back(Event{Event::Clock::time_point(std::chrono::milliseconds(i)), value, codes[i], std::nullopt});
  }
  return events;
}

std::vector<std::vector<std::size_t>> positionsOf(const std::vector<EventSequence>& matches) {
  std::vector<std::vector<std::size_t>> positions;
  for (const auto& match : matches) {
    auto& one = positions.emplace_back();
    for (const auto& evt : match) {
      one.push_back(static_cast<std::size_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(evt.time.time_since_epoch()).count()));
    }
  }
  return positions;
}

struct SequenceCase {
  std::string name;
  std::vector<std::int32_t> pattern;
  std::vector<std::int32_t> codes;
  std::vector<std::vector<std::size_t>> matches;
};

// Test names already tell the case; print just the name.
void PrintTo(const SequenceCase& c, std::ostream* os) {
  *os << c.name;
}

class EventSequenceTableTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(EventSequenceTableTest, FindsTheMatchesInOrderOfCompletion) {
  const auto& param = GetParam();
  const EventGroups groups{{0, groupOf(0, param.codes)}};

  const auto matches = findEventSequences(groups, param.pattern);

  EXPECT_EQ(positionsOf(matches), param.matches);
  EXPECT_EQ(hasEventSequence(groups, param.pattern), !param.matches.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, EventSequenceTableTest,
    ::testing::Values(SequenceCase{"PairInOrder", {1, 2}, {1, 2}, {{0, 1}}},
                      SequenceCase{"LaterFirstElementRestarts", {4, 6}, {4, 4, 6}, {{1, 2}}},
                      SequenceCase{"SecondElementAloneMatchesNothing", {4, 6}, {6}, {}},
                      SequenceCase{"SecondElementBeforeFirstIsPassedOver", {7, 8}, {8, 7, 8}, {{1, 2}}},
                      SequenceCase{"SecondElementTwiceGivesOneMatch", {7, 8}, {7, 8, 8}, {{0, 1}}},
                      SequenceCase{"OtherCodesArePassedOver", {1, 3}, {1, 2, 0, 9, 3}, {{0, 4}}},
                      SequenceCase{"RepeatedPairsGiveOneMatchEach", {1, 2}, {1, 2, 1, 2}, {{0, 1}, {2, 3}}},
                      SequenceCase{"ReversedOrderMatchesNothing", {1, 2}, {2, 1}, {}},
                      SequenceCase{"TripleInOrder", {3, 5, 6}, {3, 5, 6}, {{0, 1, 2}}},
                      SequenceCase{"TripleTakesTheLastFirstElement", {3, 5, 6}, {3, 3, 5, 6}, {{1, 2, 3}}},
                      SequenceCase{"TripleWithOtherCodesBetween", {3, 5, 6}, {5, 3, 9, 5, 4, 6}, {{1, 3, 5}}},
                      SequenceCase{"TripleBrokenByAnEarlyThird", {3, 5, 6}, {3, 6, 5, 6}, {}},
                      SequenceCase{"TripleBrokenByARepeatedMiddle", {3, 5, 6}, {3, 5, 5, 6}, {}},
                      SequenceCase{"NoEvents", {4, 6}, {}, {}}, SequenceCase{"EmptyPattern", {}, {1, 2}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(EventSequenceTest, SearchesEachGroupOnItsOwnInGroupOrder) {
  // A 7 in one group and an 8 in another make no match.
  const EventGroups groups{{0, groupOf(0, {1, 2})},
                           {42, groupOf(42, {7, 9, 8})},
                           {43, groupOf(43, {7})},
                           {44, groupOf(44, {8})},
                           {45, groupOf(45, {9, 7, 8})}};

  const std::vector<std::int32_t> pattern{7, 8};
  const auto matches = findEventSequences(groups, pattern);

  ASSERT_EQ(matches.size(), 2u);
  EXPECT_THAT(matches[0], ElementsAre(groups.at(42)[0], groups.at(42)[2]));
  EXPECT_THAT(matches[1], ElementsAre(groups.at(45)[1], groups.at(45)[2]));
}

TEST(EventSequenceTest, NoGroupsNoMatches) {
  const std::vector<std::int32_t> pattern{1, 2};
  EXPECT_THAT(findEventSequences({}, pattern), IsEmpty());
  EXPECT_FALSE(hasEventSequence({}, pattern));
}

struct DurationCase {
  std::string name;
  std::chrono::nanoseconds elapsed;
  std::int32_t ms;
};

// Test names already tell the case; print just the name.
void PrintTo(const DurationCase& c, std::ostream* os) {
  *os << c.name;
}

class SequenceDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(SequenceDurationTest, IsWholeMillisecondsTruncatedTowardZero) {
  const Event::Clock::time_point start(std::chrono::seconds(1000));
  const EventSequence sequence{Event{start, 0, 1, std::nullopt}, Event{start + GetParam().elapsed, 0, 2, std::nullopt}};
  EXPECT_EQ(sequenceDurationMs(sequence), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(Durations, SequenceDurationTest,
                         ::testing::Values(DurationCase{"Zero", 0ns, 0}, DurationCase{"JustBelowOneMs", 999'900ns, 0},
                                           DurationCase{"OneAndAHalfMs", 1'500'000ns, 1},
                                           DurationCase{"WholeMs", 120ms, 120},
                                           DurationCase{"SlightlyBackwards", -500'000ns, 0},
                                           DurationCase{"Backwards", -2'700'000ns, -2},
                                           DurationCase{"BeyondInt32", std::chrono::hours(24 * 30),
                                                        std::numeric_limits<std::int32_t>::max()}),
                         [](const auto& info) { return info.param.name; });

TEST(SequenceDurationTest, OfAnEmptyOrSingleEventMatchIsZero) {
  EXPECT_EQ(sequenceDurationMs({}), 0);
  EXPECT_EQ(sequenceDurationMs({Event{Event::Clock::time_point(std::chrono::seconds(5)), 0, 1, std::nullopt}}), 0);
}

}  // namespace
}  // namespace vadiz::metrics
