// The adapter's size and rate decisions, and a local source built on
// AdaptedVideoTrackSource that crops, scales and turns frames for its sinks.

#include "media/base/video_adapter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/make_ref_counted.h"
#include "media/base/adapted_video_track_source.h"
#include "track_test_support.h"

namespace {

using rtc::VideoSinkWants;
using tracks_test::FrameRecorder;
using tracks_test::makeFrame;

constexpr int kUnlimited = std::numeric_limits<int>::max();
constexpr int64_t kSecondNs = 1'000'000'000;

struct SizeCase {
  std::string name;
  int sourceAlignment;
  VideoSinkWants wants;
  int inWidth;
  int inHeight;
  bool kept;
  int outWidth = 0;
  int outHeight = 0;
  int cropWidth = 0;
  int cropHeight = 0;
};

VideoSinkWants capped(int maxPixels, std::optional<int> target = {}, int alignment = 1) {
  VideoSinkWants w;
  w.max_pixel_count = maxPixels;
  w.target_pixel_count = target;
  w.resolution_alignment = alignment;
  return w;
}

VideoSinkWants requested(int width, int height, bool someoneWantsFullSize = false) {
  VideoSinkWants w;
  w.requested_resolution = VideoSinkWants::FrameSize{width, height};
  w.aggregates = VideoSinkWants::Aggregates{someoneWantsFullSize};
  return w;
}

TEST(VideoAdapterTest, OutputSizeTable) {
  const std::vector<SizeCase> cases = {
      {"nothing asked", 1, VideoSinkWants{}, 1280, 720, true, 1280, 720, 1280, 720},
      {"cap at a quarter", 1, capped(640 * 360), 1280, 720, true, 640, 360, 1280, 720},
      {"target below an open cap", 1, capped(kUnlimited, 640 * 360), 1280, 720, true, 640, 360, 1280, 720},
      {"cap is inclusive", 1, capped(1280 * 720), 1280, 720, true, 1280, 720, 1280, 720},
      {"one pixel under full size, aligned 8", 8, capped(1280 * 720 - 1), 1280, 720, true, 1272, 712, 1280, 716},
      {"source alignment crops the odd width", 8, VideoSinkWants{}, 1366, 768, true, 1360, 768, 1360, 768},
      {"sink alignment 16 on a capped frame", 1, capped(640 * 360, {}, 16), 1280, 720, true, 640, 352, 1280, 704},
      {"never scaled up", 1, capped(1'000'000), 640, 480, true, 640, 480, 640, 480},
      {"portrait keeps its aspect", 2, capped(360 * 640), 720, 1280, true, 360, 640, 720, 1280},
      {"requested box", 1, requested(640, 360), 1280, 720, true, 640, 360, 1280, 720},
      {"requested box either way round", 1, requested(640, 360), 720, 1280, true, 360, 640, 720, 1280},
      {"requested box, tighter side wins", 1, requested(640, 480), 1280, 720, true, 640, 360, 1280, 720},
      {"requested box ignored for a full-size sink", 1, requested(640, 360, true), 1280, 720, true, 1280, 720, 1280,
       720},
      {"zero cap drops", 1, capped(0), 1280, 720, false},
      {"cap too small to align drops", 8, capped(50), 1280, 720, false},
      {"empty requested box drops", 1, requested(0, 0), 1280, 720, false},
      {"empty input drops", 1, VideoSinkWants{}, 0, 720, false},
      {"negative input drops", 1, VideoSinkWants{}, 1280, -2, false},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    cricket::VideoAdapter adapter(c.sourceAlignment);
    adapter.OnSinkWants(c.wants);
    int cropWidth = -1;
    int cropHeight = -1;
    int outWidth = -1;
    int outHeight = -1;
    const bool kept =
        adapter.AdaptFrameResolution(c.inWidth, c.inHeight, 0, &cropWidth, &cropHeight, &outWidth, &outHeight);
    ASSERT_EQ(kept, c.kept);
    if (!kept) continue;
    EXPECT_EQ(outWidth, c.outWidth);
    EXPECT_EQ(outHeight, c.outHeight);
    EXPECT_EQ(cropWidth, c.cropWidth);
    EXPECT_EQ(cropHeight, c.cropHeight);
    // What every answer must hold.
    const int alignment = adapter.GetResolutionAlignment();
    EXPECT_EQ(outWidth % alignment, 0);
    EXPECT_EQ(outHeight % alignment, 0);
    EXPECT_LE(int64_t{outWidth} * outHeight, c.wants.max_pixel_count);
    EXPECT_LE(outWidth, cropWidth);
    EXPECT_LE(outHeight, cropHeight);
    EXPECT_LE(cropWidth, c.inWidth);
    EXPECT_LE(cropHeight, c.inHeight);
    // No stretching: the crop has the output's aspect to within a pixel.
    const double scale = static_cast<double>(cropWidth) / outWidth;
    EXPECT_NEAR(outHeight * scale, cropHeight, scale + 0.5);
  }
}

TEST(VideoAdapterTest, ReportsWhatItAimsAt) {
  cricket::VideoAdapter adapter(8);
  EXPECT_EQ(adapter.GetTargetPixels(), kUnlimited);
  EXPECT_TRUE(std::isinf(adapter.GetMaxFramerate()));
  EXPECT_EQ(adapter.GetResolutionAlignment(), 8);
  VideoSinkWants w = capped(1000, 700, 3);
  w.max_framerate_fps = 12;
  adapter.OnSinkWants(w);
  EXPECT_EQ(adapter.GetTargetPixels(), 700);
  EXPECT_EQ(adapter.GetMaxFramerate(), 12.0f);
  EXPECT_EQ(adapter.GetResolutionAlignment(), 24);
}

struct RateCase {
  std::string name;
  int inputFps;
  int maxFps;
  int frames;
  int jitterMs;
  int expectedKept;
};

TEST(VideoAdapterTest, FrameRateTable) {
  const std::vector<RateCase> cases = {
      {"no cap", 30, kUnlimited, 30, 0, 30},
      {"cap equal to the input, with jitter", 30, 30, 30, 3, 30},
      {"30 to 15", 30, 15, 30, 0, 15},
      {"30 to 10", 30, 10, 30, 0, 10},
      {"30 to 20", 30, 20, 30, 0, 20},
      {"60 to 30", 60, 30, 60, 0, 30},
      {"30 to 25 over two seconds", 30, 25, 60, 0, 50},
      {"slower input than the cap", 25, 30, 50, 0, 50},
      {"ten seconds at 30 capped to 29", 30, 29, 300, 0, 290},
      {"zero drops all", 30, 0, 30, 0, 0},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.name);
    cricket::VideoAdapter adapter;
    VideoSinkWants w;
    w.max_framerate_fps = c.maxFps;
    adapter.OnSinkWants(w);
    int kept = 0;
    for (int i = 0; i < c.frames; ++i) {
      const int64_t jitter = int64_t{i % 2 == 0 ? -c.jitterMs : c.jitterMs} * 1'000'000;
      const int64_t timestampNs = kSecondNs + i * kSecondNs / c.inputFps + jitter;
      int cw = 0, ch = 0, ow = 0, oh = 0;
      if (adapter.AdaptFrameResolution(640, 480, timestampNs, &cw, &ch, &ow, &oh)) ++kept;
    }
    EXPECT_EQ(kept, c.expectedKept);
  }
}

TEST(VideoAdapterTest, TimestampsGoingBackRestartTheCadence) {
  cricket::VideoAdapter adapter;
  VideoSinkWants w;
  w.max_framerate_fps = 10;
  adapter.OnSinkWants(w);
  int cw = 0, ch = 0, ow = 0, oh = 0;
  EXPECT_TRUE(adapter.AdaptFrameResolution(640, 480, 5 * kSecondNs, &cw, &ch, &ow, &oh));
  EXPECT_FALSE(adapter.AdaptFrameResolution(640, 480, 5 * kSecondNs + kSecondNs / 30, &cw, &ch, &ow, &oh));
  // A restarted capturer: earlier timestamps must not be held back for 5 s.
  EXPECT_TRUE(adapter.AdaptFrameResolution(640, 480, kSecondNs, &cw, &ch, &ow, &oh));
  EXPECT_FALSE(adapter.AdaptFrameResolution(640, 480, kSecondNs + kSecondNs / 30, &cw, &ch, &ow, &oh));
  EXPECT_TRUE(adapter.AdaptFrameResolution(640, 480, kSecondNs + kSecondNs / 10, &cw, &ch, &ow, &oh));
  EXPECT_FALSE(adapter.AdaptFrameResolution(640, 480, kSecondNs, nullptr, &ch, &ow, &oh));
}

// A camera in miniature: adapts each captured frame the way the call core's
// sources do and delivers it.
class TestCameraSource : public rtc::AdaptedVideoTrackSource {
public:
  explicit TestCameraSource(int alignment) : rtc::AdaptedVideoTrackSource(alignment) {}

  bool capture(const webrtc::VideoFrame& frame) {
    int outWidth = 0, outHeight = 0, cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;
    if (!AdaptFrame(frame.width(), frame.height(), frame.timestamp_us(), &outWidth, &outHeight, &cropWidth, &cropHeight,
                    &cropX, &cropY)) {
      return false;
    }
    webrtc::VideoFrame adapted = frame;
    adapted.set_video_frame_buffer(
        frame.video_frame_buffer()->CropAndScale(cropX, cropY, cropWidth, cropHeight, outWidth, outHeight));
    OnFrame(adapted);
    return true;
  }

  int alignment() { return video_adapter()->GetResolutionAlignment(); }
};

TEST(AdaptedVideoTrackSourceTest, DeliversAdaptedFramesToItsSinks) {
  auto source = rtc::make_ref_counted<TestCameraSource>(8);
  EXPECT_EQ(source->state(), webrtc::MediaSourceInterface::kLive);
  EXPECT_FALSE(source->remote());
  EXPECT_FALSE(source->is_screencast());
  EXPECT_FALSE(source->needs_denoising().has_value());

  // No sink: nothing is wanted, nothing is scaled.
  EXPECT_FALSE(source->capture(makeFrame(1280, 720, 1'000)));

  FrameRecorder sink;
  VideoSinkWants w;
  w.max_pixel_count = 640 * 360;
  w.max_framerate_fps = 10;
  source->AddOrUpdateSink(&sink, w);
  EXPECT_TRUE(source->capture(makeFrame(1280, 720, 1'000'000)));
  EXPECT_FALSE(source->capture(makeFrame(1280, 720, 1'033'333)));  // over 10 fps
  EXPECT_EQ(sink.discarded(), 1);
  ASSERT_EQ(sink.count(), 1u);
  EXPECT_EQ(sink.frames()[0].width(), 640);
  EXPECT_EQ(sink.frames()[0].height(), 360);
  EXPECT_EQ(sink.frames()[0].timestamp_us(), 1'000'000);

  // A second, stricter sink lowers everyone's size; the combined alignment
  // is the source's 8 and the sink's 3.
  FrameRecorder small;
  VideoSinkWants smallWants;
  smallWants.max_pixel_count = 320 * 180;
  smallWants.resolution_alignment = 3;
  source->AddOrUpdateSink(&small, smallWants);
  EXPECT_EQ(source->alignment(), 24);
  EXPECT_TRUE(source->capture(makeFrame(1280, 720, 2'000'000)));
  ASSERT_EQ(small.count(), 1u);
  EXPECT_EQ(small.frames()[0].width(), 312);
  EXPECT_EQ(small.frames()[0].height(), 168);
  EXPECT_EQ(sink.frames().back().width(), 312);

  source->RemoveSink(&small);
  source->RemoveSink(&sink);
  EXPECT_FALSE(source->capture(makeFrame(1280, 720, 3'000'000)));
}

TEST(AdaptedVideoTrackSourceTest, TurnsFramesUprightOnlyWhenASinkAsks) {
  auto source = rtc::make_ref_counted<TestCameraSource>(1);
  FrameRecorder sink;
  source->AddOrUpdateSink(&sink, VideoSinkWants{});
  EXPECT_TRUE(source->capture(makeFrame(64, 48, 0, 200, 60, webrtc::kVideoRotation_90)));
  ASSERT_EQ(sink.count(), 1u);
  EXPECT_EQ(sink.frames()[0].width(), 64);
  EXPECT_EQ(sink.frames()[0].rotation(), webrtc::kVideoRotation_90);

  VideoSinkWants upright;
  upright.rotation_applied = true;
  source->AddOrUpdateSink(&sink, upright);
  EXPECT_TRUE(source->capture(makeFrame(64, 48, 100'000, 200, 60, webrtc::kVideoRotation_90)));
  ASSERT_EQ(sink.count(), 2u);
  EXPECT_EQ(sink.frames()[1].width(), 48);
  EXPECT_EQ(sink.frames()[1].height(), 64);
  EXPECT_EQ(sink.frames()[1].rotation(), webrtc::kVideoRotation_0);
}

TEST(AdaptedVideoTrackSourceTest, PassesConstraintsToSinks) {
  auto source = rtc::make_ref_counted<TestCameraSource>(1);
  FrameRecorder sink;
  source->AddOrUpdateSink(&sink, VideoSinkWants{});
  source->ProcessConstraints(webrtc::VideoTrackSourceConstraints{std::nullopt, 5.0});
  ASSERT_EQ(sink.constraints().size(), 1u);
  EXPECT_EQ(sink.constraints()[0].max_fps, 5.0);
}

}  // namespace
