// Extra data of metric events built from a kind and a packed payload, and the
// texts of the metric enumerations.

#include "vadiz/metrics/metric_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "metrics_test_support.h"
#include "test_support/log_capture.h"

namespace vadiz::metrics {
namespace {

struct ExtraDataCase {
  std::string name;
  std::int32_t kind;
  std::uint64_t payload;
  std::optional<ExtraData> expected;
};

// Test names already tell the case; print just the name.
void PrintTo(const ExtraDataCase& c, std::ostream* os) {
  *os << c.name;
}

class MakeExtraDataTest : public ::testing::TestWithParam<ExtraDataCase> {};

TEST_P(MakeExtraDataTest, UnpacksThePayloadOfItsKind) {
  test_support::LogCapture log;
  EXPECT_EQ(makeExtraData(GetParam().kind, GetParam().payload), GetParam().expected);
  // Refusals are reported; valid payloads are not.
  EXPECT_EQ(test::assertionsIn(log).size(), GetParam().expected.has_value() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MakeExtraDataTest,
                         ::testing::Values(ExtraDataCase{"FrameSize", 0, 1920u | (std::uint64_t{1080} << 32),
                                                         ScreencastExtraData{1920, 1080}},
                                           ExtraDataCase{"EmptyFrameSize", 0, 0, ScreencastExtraData{0, 0}},
                                           ExtraDataCase{"WarmupStart", 1, 2, WarmupStatus::warmup_start},
                                           ExtraDataCase{"WarmupFinished", 1, 0, WarmupStatus::warmup_finished},
                                           ExtraDataCase{"WarmupOutOfRange", 1, 3, std::nullopt},
                                           ExtraDataCase{"DirectionIncoming", 2, 1, CallDirection::incoming},
                                           ExtraDataCase{"DirectionJoin", 2, 2, CallDirection::join},
                                           ExtraDataCase{"DirectionOutOfRange", 2, 0x1'0000'0000u, std::nullopt},
                                           ExtraDataCase{"TopologyServer", 3, 2, TopologyExtraData{2}},
                                           ExtraDataCase{"TopologyNone", 3, 0, TopologyExtraData{0}},
                                           ExtraDataCase{"TopologyOutOfRange", 3, 258, std::nullopt},
                                           ExtraDataCase{"UnknownKind", 4, 1, std::nullopt},
                                           ExtraDataCase{"NegativeKind", -1, 1, std::nullopt}),
                         [](const auto& info) { return info.param.name; });

TEST(MetricTypesTest, HaveTheirTexts) {
  EXPECT_EQ(toString(CallDirection::outgoing), "outgoing");
  EXPECT_EQ(toString(CallDirection::incoming), "incoming");
  EXPECT_EQ(toString(CallDirection::join), "join");
  EXPECT_EQ(toString(static_cast<CallDirection>(3)), "");

  EXPECT_EQ(toString(WarmupStatus::warmup_finished), "warmup_finished");
  EXPECT_EQ(toString(WarmupStatus::warmup_inprogress), "warmup_inprogress");
  EXPECT_EQ(toString(WarmupStatus::warmup_start), "warmup_start");
  EXPECT_EQ(toString(static_cast<WarmupStatus>(-1)), "");

  EXPECT_EQ(toString(FirstMediaType::direct_outgoing), "direct_outgoing");
  EXPECT_EQ(toString(FirstMediaType::direct_incoming), "direct_incoming");
  EXPECT_EQ(toString(FirstMediaType::direct_join), "direct_join");
  EXPECT_EQ(toString(FirstMediaType::server_incoming), "server_incoming");
  EXPECT_EQ(toString(FirstMediaType::server_join_server), "server_join_server");
  EXPECT_EQ(toString(FirstMediaType::server_change_topology), "server_change_topology");
  EXPECT_EQ(toString(static_cast<FirstMediaType>(6)), "");
}

TEST(MetricEventTest, PrintsCodeValueTimeAndExtraData) {
  const Event evt{Event::Clock::time_point(std::chrono::nanoseconds(1500)), 42, 8, ScreencastExtraData{1920, 1080}};
  EXPECT_EQ(toString(evt), "code 8 value 42 at 1500ns (1920x1080)");
  EXPECT_EQ(toString(Event{Event::Clock::time_point{}, 0, 4, CallDirection::join}), "code 4 value 0 at 0ns (join)");
  EXPECT_EQ(toString(Event{Event::Clock::time_point{}, 0, 10, TopologyExtraData{1}}),
            "code 10 value 0 at 0ns (topology 1)");
  EXPECT_EQ(toString(Event{Event::Clock::time_point{}, 0, 3, std::nullopt}), "code 3 value 0 at 0ns");
}

}  // namespace
}  // namespace vadiz::metrics
