// The boundaries of the reconnection series: the give-up window and the
// doubling delay.

#include "../../src/signaling_client/reconnect_schedule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace vadiz::signaling {
namespace {

using std::chrono::milliseconds;

struct WindowCase {
  milliseconds sinceFirstDown;
  milliseconds delay;
  milliseconds window;
  bool past;
};

class ReconnectWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ReconnectWindowTest, GivesUpOnlyWhenTheAttemptWouldStartPastTheWindow) {
  const auto& c = GetParam();
  const auto first = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  EXPECT_EQ(isPastReconnectWindow(first, first + c.sinceFirstDown, c.delay, c.window), c.past);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReconnectWindowTest,
    ::testing::Values(
        // The first attempt of a series always goes.
        WindowCase{milliseconds(0), milliseconds(0), milliseconds(30000), false},
        // Ending exactly at the window is still inside it.
        WindowCase{milliseconds(29984), milliseconds(16), milliseconds(30000), false},
        WindowCase{milliseconds(29985), milliseconds(16), milliseconds(30000), true},
        WindowCase{milliseconds(29000), milliseconds(1000), milliseconds(30000), false},
        WindowCase{milliseconds(29001), milliseconds(1000), milliseconds(30000), true},
        WindowCase{milliseconds(30000), milliseconds(0), milliseconds(30000), false},
        WindowCase{milliseconds(30001), milliseconds(0), milliseconds(30000), true},
        // A window of nothing allows only an immediate first attempt.
        WindowCase{milliseconds(0), milliseconds(0), milliseconds(0), false},
        WindowCase{milliseconds(0), milliseconds(16), milliseconds(0), true}));

TEST(ReconnectDelayTest, DoublesUpToTheMaximum) {
  std::vector<long long> delays;
  milliseconds delay(16);
  for (int i = 0; i < 9; ++i) {
    delays.push_back(delay.count());
    delay = nextReconnectDelay(delay, milliseconds(1000));
  }
  EXPECT_EQ(delays, (std::vector<long long>{16, 32, 64, 128, 256, 512, 1000, 1000, 1000}));
}

TEST(ReconnectDelayTest, NeverOverflowsOrPassesTheMaximum) {
  const milliseconds max = milliseconds::max();
  EXPECT_EQ(nextReconnectDelay(max / 2 + milliseconds(1), max), max);
  EXPECT_EQ(nextReconnectDelay(max, max), max);
  EXPECT_EQ(nextReconnectDelay(milliseconds(5000), milliseconds(1000)), milliseconds(1000));
  EXPECT_EQ(nextReconnectDelay(milliseconds(0), milliseconds(1000)), milliseconds(0));
}

}  // namespace
}  // namespace vadiz::signaling
