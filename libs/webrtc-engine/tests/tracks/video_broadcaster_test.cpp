// The broadcaster: every sink gets every frame, black where it asked for
// black, and wants() sums the sinks up.

#include "media/base/video_broadcaster.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "track_test_support.h"

namespace {

using rtc::VideoSinkWants;
using tracks_test::FrameRecorder;
using tracks_test::isBlack;
using tracks_test::makeFrame;

constexpr int kUnlimited = std::numeric_limits<int>::max();

TEST(VideoBroadcasterTest, EverySinkGetsEveryFrameUntilRemoved) {
  rtc::VideoBroadcaster broadcaster;
  FrameRecorder first;
  FrameRecorder second;
  EXPECT_FALSE(broadcaster.frame_wanted());
  broadcaster.AddOrUpdateSink(&first, VideoSinkWants{});
  broadcaster.AddOrUpdateSink(&second, VideoSinkWants{});
  broadcaster.AddOrUpdateSink(&second, VideoSinkWants{});  // an update, not a second entry
  EXPECT_TRUE(broadcaster.frame_wanted());

  broadcaster.OnFrame(makeFrame(64, 48, 1000));
  broadcaster.RemoveSink(&first);
  broadcaster.OnFrame(makeFrame(64, 48, 2000));
  broadcaster.OnDiscardedFrame();

  ASSERT_EQ(first.count(), 1u);
  ASSERT_EQ(second.count(), 2u);
  EXPECT_EQ(second.frames()[1].timestamp_us(), 2000);
  EXPECT_EQ(first.discarded(), 0);
  EXPECT_EQ(second.discarded(), 1);
  // The picture goes out untouched: same buffer, no copy.
  const webrtc::VideoFrame frame = makeFrame(32, 32);
  broadcaster.OnFrame(frame);
  EXPECT_EQ(second.frames().back().video_frame_buffer(), frame.video_frame_buffer());

  broadcaster.RemoveSink(&second);
  broadcaster.RemoveSink(&second);  // unknown now: ignored
  broadcaster.AddOrUpdateSink(nullptr, VideoSinkWants{});
  EXPECT_FALSE(broadcaster.frame_wanted());
}

TEST(VideoBroadcasterTest, BlackFramesKeepSizeAndTimingAndFollowSizeChanges) {
  rtc::VideoBroadcaster broadcaster;
  FrameRecorder picture;
  FrameRecorder black;
  VideoSinkWants blackWants;
  blackWants.black_frames = true;
  broadcaster.AddOrUpdateSink(&picture, VideoSinkWants{});
  broadcaster.AddOrUpdateSink(&black, blackWants);

  broadcaster.OnFrame(makeFrame(64, 48, 1000, 200, 60, webrtc::kVideoRotation_90));
  broadcaster.OnFrame(makeFrame(63, 47, 2000));  // odd sizes too

  const std::vector<webrtc::VideoFrame> got = black.frames();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].width(), 64);
  EXPECT_EQ(got[0].height(), 48);
  EXPECT_EQ(got[0].timestamp_us(), 1000);
  EXPECT_EQ(got[0].rotation(), webrtc::kVideoRotation_90);
  EXPECT_TRUE(isBlack(got[0]));
  EXPECT_EQ(got[1].width(), 63);
  EXPECT_EQ(got[1].height(), 47);
  EXPECT_TRUE(isBlack(got[1]));
  ASSERT_EQ(picture.count(), 2u);
  EXPECT_FALSE(isBlack(picture.frames()[0]));

  // Switching the wants back gives the picture again.
  broadcaster.AddOrUpdateSink(&black, VideoSinkWants{});
  broadcaster.OnFrame(makeFrame(64, 48, 3000));
  EXPECT_FALSE(isBlack(black.frames().back()));
}

TEST(VideoBroadcasterTest, ConstraintsReachPresentAndLaterSinks) {
  rtc::VideoBroadcaster broadcaster;
  FrameRecorder early;
  FrameRecorder late;
  broadcaster.AddOrUpdateSink(&early, VideoSinkWants{});
  broadcaster.ProcessConstraints(webrtc::VideoTrackSourceConstraints{1.0, 15.0});
  broadcaster.AddOrUpdateSink(&late, VideoSinkWants{});
  broadcaster.AddOrUpdateSink(&late, VideoSinkWants{});  // an update does not repeat them

  ASSERT_EQ(early.constraints().size(), 1u);
  ASSERT_EQ(late.constraints().size(), 1u);
  EXPECT_EQ(late.constraints()[0].max_fps, 15.0);
  EXPECT_EQ(late.constraints()[0].min_fps, 1.0);
}

struct AggregationCase {
  std::string name;
  std::vector<VideoSinkWants> sinks;
  bool active;
  bool black;
  bool rotation;
  int maxPixels;
  std::optional<int> targetPixels;
  int maxFps;
  int alignment;
  std::optional<VideoSinkWants::FrameSize> requested;
  bool anyActiveWithoutRequested;
};

VideoSinkWants wants(int maxPixels = kUnlimited, int maxFps = kUnlimited, int alignment = 1) {
  VideoSinkWants w;
  w.max_pixel_count = maxPixels;
  w.max_framerate_fps = maxFps;
  w.resolution_alignment = alignment;
  return w;
}

template <class Change>
VideoSinkWants with(VideoSinkWants w, Change change) {
  change(w);
  return w;
}

TEST(VideoBroadcasterTest, WantsAggregation) {
  const auto black = [](VideoSinkWants& w) { w.black_frames = true; };
  const auto inactive = [](VideoSinkWants& w) { w.is_active = false; };
  const auto rotated = [](VideoSinkWants& w) { w.rotation_applied = true; };
  const auto target = [](int pixels) { return [pixels](VideoSinkWants& w) { w.target_pixel_count = pixels; }; };
  const auto requested = [](int width, int height) {
    return [width, height](VideoSinkWants& w) { w.requested_resolution = VideoSinkWants::FrameSize{width, height}; };
  };
  const std::vector<AggregationCase> cases = {
      {"no sinks", {}, true, false, false, kUnlimited, {}, kUnlimited, 1, {}, false},
      {"one sink as is", {wants(640 * 360, 30, 2)}, true, false, false, 640 * 360, {}, 30, 2, {}, true},
      {"smallest caps, common alignment",
       {wants(640 * 360, 30, 2), with(wants(1280 * 720, 15, 3), rotated)},
       true,
       false,
       true,
       640 * 360,
       {},
       15,
       6,
       {},
       true},
      {"alignments 4 and 8 give 8",
       {wants(kUnlimited, kUnlimited, 4), wants(kUnlimited, kUnlimited, 8)},
       true,
       false,
       false,
       kUnlimited,
       {},
       kUnlimited,
       8,
       {},
       true},
      {"zero alignment counts as 1",
       {wants(kUnlimited, kUnlimited, 0)},
       true,
       false,
       false,
       kUnlimited,
       {},
       kUnlimited,
       1,
       {},
       true},
      {"smallest target",
       {with(wants(), target(5000)), with(wants(), target(3000)), wants()},
       true,
       false,
       false,
       kUnlimited,
       3000,
       kUnlimited,
       1,
       {},
       true},
      {"target above the cap is the cap",
       {with(wants(), target(1000)), wants(500)},
       true,
       false,
       false,
       500,
       500,
       kUnlimited,
       1,
       {},
       true},
      {"black only when all want it",
       {with(wants(), black), wants()},
       true,
       false,
       false,
       kUnlimited,
       {},
       kUnlimited,
       1,
       {},
       true},
      {"all black",
       {with(wants(), black), with(wants(), black)},
       true,
       true,
       false,
       kUnlimited,
       {},
       kUnlimited,
       1,
       {},
       true},
      {"inactive sink does not constrain",
       {with(wants(100, 5, 16), inactive), wants(640 * 360, 30)},
       true,
       false,
       false,
       640 * 360,
       {},
       30,
       1,
       {},
       true},
      {"all inactive still counts",
       {with(wants(100, 5), inactive), with(wants(200, 10), inactive)},
       false,
       false,
       false,
       100,
       {},
       5,
       1,
       {},
       false},
      {"largest requested box",
       {with(wants(), requested(640, 360)), with(wants(), requested(320, 720))},
       true,
       false,
       false,
       kUnlimited,
       {},
       kUnlimited,
       1,
       VideoSinkWants::FrameSize{640, 720},
       false},
      {"requested next to a full-size sink",
       {with(wants(), requested(640, 360)), wants()},
       true,
       false,
       false,
       kUnlimited,
       {},
       kUnlimited,
       1,
       VideoSinkWants::FrameSize{640, 360},
       true},
  };
  for (const AggregationCase& c : cases) {
    SCOPED_TRACE(c.name);
    rtc::VideoBroadcaster broadcaster;
    std::vector<FrameRecorder> sinks(c.sinks.size());
    for (size_t i = 0; i < c.sinks.size(); ++i) broadcaster.AddOrUpdateSink(&sinks[i], c.sinks[i]);
    const VideoSinkWants got = broadcaster.wants();
    EXPECT_EQ(got.is_active, c.active);
    EXPECT_EQ(got.black_frames, c.black);
    EXPECT_EQ(got.rotation_applied, c.rotation);
    EXPECT_EQ(got.max_pixel_count, c.maxPixels);
    EXPECT_EQ(got.target_pixel_count, c.targetPixels);
    EXPECT_EQ(got.max_framerate_fps, c.maxFps);
    EXPECT_EQ(got.resolution_alignment, c.alignment);
    EXPECT_EQ(got.requested_resolution, c.requested);
    ASSERT_TRUE(got.aggregates.has_value());
    EXPECT_EQ(got.aggregates->any_active_without_requested_resolution, c.anyActiveWithoutRequested);
  }
}

TEST(VideoBroadcasterTest, RemovingTheConstrainingSinkLiftsTheCap) {
  rtc::VideoBroadcaster broadcaster;
  FrameRecorder small;
  FrameRecorder large;
  broadcaster.AddOrUpdateSink(&small, wants(320 * 180, 10));
  broadcaster.AddOrUpdateSink(&large, wants(1280 * 720, 30));
  EXPECT_EQ(broadcaster.wants().max_pixel_count, 320 * 180);
  broadcaster.RemoveSink(&small);
  EXPECT_EQ(broadcaster.wants().max_pixel_count, 1280 * 720);
  EXPECT_EQ(broadcaster.wants().max_framerate_fps, 30);
}

}  // namespace
