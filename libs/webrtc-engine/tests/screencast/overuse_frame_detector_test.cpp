// The encode usage the screen-share encoder reports: smoothed encode time
// against the smoothed interval between frames.

#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "video/adaptation/overuse_frame_detector.h"

namespace {

struct Measured : webrtc::CpuOveruseMetricsObserver {
  void OnEncodedFrameTimeMeasured(int encodeMs, int usagePercent) override {
    encodeTimes.push_back(encodeMs);
    usages.push_back(usagePercent);
  }
  std::vector<int> encodeTimes;
  std::vector<int> usages;
};

struct UsageCase {
  const char* name;
  int intervalMs;
  int encodeMs;
  int usagePercent;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class EncodeUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(EncodeUsageTest, SteadyFramesGiveTheirShareOfTheInterval) {
  const UsageCase& c = GetParam();
  Measured measured;
  webrtc::OveruseFrameDetector detector(&measured);
  const webrtc::VideoFrame frame;
  for (int i = 0; i < 10; ++i) {
    const int64_t captureUs = int64_t{1'000'000} + int64_t{i} * c.intervalMs * 1000;
    detector.FrameCaptured(frame, captureUs);
    detector.FrameSent(0, captureUs, captureUs, c.encodeMs * 1000);
  }
  ASSERT_EQ(measured.usages.size(), 10u);
  EXPECT_EQ(measured.encodeTimes.back(), c.encodeMs);
  EXPECT_EQ(measured.usages.back(), c.usagePercent);
  EXPECT_EQ(detector.EncodeUsagePercent(), c.usagePercent);
}

INSTANTIATE_TEST_SUITE_P(Steady, EncodeUsageTest,
                         testing::Values(UsageCase{"ScreenAtFiveFps", 200, 50, 25},
                                         UsageCase{"JustKeepingUp", 40, 40, 100},
                                         UsageCase{"FallingBehind", 20, 30, 150}),
                         [](const testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

TEST(OveruseFrameDetectorTest, DroppedFramesAndMissingObserverReportNothing) {
  Measured measured;
  webrtc::OveruseFrameDetector detector(&measured);
  detector.FrameCaptured(webrtc::VideoFrame(), 1'000'000);
  detector.FrameSent(0, 1'000'000, 1'000'000, std::nullopt);
  EXPECT_TRUE(measured.usages.empty());
  EXPECT_EQ(detector.EncodeUsagePercent(), -1);

  webrtc::OveruseFrameDetector silent(nullptr);
  silent.FrameCaptured(webrtc::VideoFrame(), 1'000'000);
  silent.FrameSent(0, 1'000'000, 1'000'000, 5'000);
  // Before a second frame the interval is the target rate's (30 fps).
  EXPECT_EQ(silent.EncodeUsagePercent(), 15);
}

}  // namespace
