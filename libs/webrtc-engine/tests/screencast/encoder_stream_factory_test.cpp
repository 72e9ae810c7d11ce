// The stream layout the screen-share encoder asks for, and how the builtin
// allocator splits its rate.

#include <ostream>

#include <gtest/gtest.h>

#include "api/make_ref_counted.h"
#include "api/video/builtin_video_bitrate_allocator_factory.h"
#include "video/config/encoder_stream_factory.h"

namespace {

webrtc::VideoEncoderConfig configWithLayer(int width, int height, double scaleDownBy = -1) {
  webrtc::VideoEncoderConfig config;
  config.codec_type = webrtc::kVideoCodecVP9;
  config.content_type = webrtc::VideoEncoderConfig::ContentType::kScreen;
  config.max_bitrate_bps = 5'000'000;
  webrtc::VideoStream layer;
  layer.width = static_cast<std::size_t>(width);
  layer.height = static_cast<std::size_t>(height);
  layer.max_framerate = 5;
  layer.min_bitrate_bps = 60'000;
  layer.target_bitrate_bps = 3'000'000;
  layer.max_bitrate_bps = 8'000'000;  // above the config's: the config wins
  layer.scale_resolution_down_by = scaleDownBy;
  config.simulcast_layers = {layer};
  return config;
}

struct LayoutCase {
  const char* name;
  int frameWidth;
  int frameHeight;
  int layerWidth;
  int layerHeight;
  double scaleDownBy;
  std::size_t width;
  std::size_t height;
};

// Test names stay readable in ctest.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class EncoderStreamLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(EncoderStreamLayoutTest, OneStreamWithinTheLayerCeiling) {
  const LayoutCase& c = GetParam();
  auto factory = rtc::make_ref_counted<cricket::EncoderStreamFactory>("VP9", 48, true, true);
  const webrtc::VideoEncoderConfig config = configWithLayer(c.layerWidth, c.layerHeight, c.scaleDownBy);
  const auto streams = factory->CreateEncoderStreams(c.frameWidth, c.frameHeight, config);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].width, c.width);
  EXPECT_EQ(streams[0].height, c.height);
  EXPECT_EQ(streams[0].max_framerate, 5);
  EXPECT_EQ(streams[0].min_bitrate_bps, 60'000);
  EXPECT_EQ(streams[0].target_bitrate_bps, 3'000'000);
  EXPECT_EQ(streams[0].max_bitrate_bps, 5'000'000);
  EXPECT_EQ(streams[0].max_qp, 48);
  EXPECT_EQ(streams[0].num_temporal_layers, 1u);
  EXPECT_TRUE(streams[0].active);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, EncoderStreamLayoutTest,
    testing::Values(LayoutCase{"FullHdFits", 1920, 1080, 3840, 2160, -1, 1920, 1080},
                    LayoutCase{"UhdFitsExactly", 3840, 2160, 3840, 2160, -1, 3840, 2160},
                    LayoutCase{"EightKHalved", 7680, 4320, 3840, 2160, -1, 3840, 2160},
                    LayoutCase{"TallCappedByHeight", 1080, 4320, 3840, 2160, -1, 540, 2160},
                    LayoutCase{"OddSizeKept", 1366, 767, 3840, 2160, -1, 1366, 767},
                    LayoutCase{"ScaledDownByTwo", 1920, 1080, 3840, 2160, 2.0, 960, 540},
                    LayoutCase{"NoCeiling", 5000, 3000, 0, 0, -1, 5000, 3000}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

TEST(EncoderStreamFactoryTest, NoStreamForAnEmptyFrame) {
  auto factory = rtc::make_ref_counted<cricket::EncoderStreamFactory>("VP9", 48, true, true);
  EXPECT_TRUE(factory->CreateEncoderStreams(0, 1080, configWithLayer(3840, 2160)).empty());
  EXPECT_TRUE(factory->CreateEncoderStreams(1920, -4, configWithLayer(3840, 2160)).empty());
}

TEST(EncoderStreamFactoryTest, QpCeilingFromLayerThenConfigThenFactoryThenCodec) {
  struct Case {
    const char* codec;
    int factoryQp;
    int configQp;
    int layerQp;
    int expected;
  };
  for (const Case& c : {Case{"VP9", 48, 40, 30, 30}, Case{"VP9", 48, 40, -1, 40}, Case{"VP9", 48, 0, -1, 48},
                        Case{"VP9", -1, 0, -1, 56}, Case{"H264", -1, 0, -1, 51}, Case{"AV1", -1, 0, -1, 52}}) {
    auto factory = rtc::make_ref_counted<cricket::EncoderStreamFactory>(c.codec, c.factoryQp, true, true);
    webrtc::VideoEncoderConfig config = configWithLayer(3840, 2160);
    config.max_qp = c.configQp;
    config.simulcast_layers[0].max_qp = c.layerQp;
    const auto streams = factory->CreateEncoderStreams(1280, 720, config);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].max_qp, c.expected) << c.codec << " " << c.factoryQp << " " << c.configQp << " " << c.layerQp;
  }
}

TEST(EncoderStreamFactoryTest, ScreenDefaultsWithoutALayer) {
  auto factory = rtc::make_ref_counted<cricket::EncoderStreamFactory>("VP9", -1, true, true);
  webrtc::VideoEncoderConfig config;
  config.codec_type = webrtc::kVideoCodecVP9;
  const auto streams = factory->CreateEncoderStreams(1280, 720, config);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].width, 1280u);
  EXPECT_GT(streams[0].max_framerate, 0);
  EXPECT_GT(streams[0].max_bitrate_bps, streams[0].min_bitrate_bps);
  EXPECT_LE(streams[0].target_bitrate_bps, streams[0].max_bitrate_bps);
}

struct AllocationCase {
  const char* name;
  int temporalLayers;
  uint32_t totalBps;
  uint32_t maxKbps;
  std::vector<uint32_t> layers;  // per temporal layer, bps
};

void PrintTo(const AllocationCase& c, std::ostream* os) { *os << c.name; }

class BuiltinAllocatorTest : public testing::TestWithParam<AllocationCase> {};

TEST_P(BuiltinAllocatorTest, SplitsWithinTheMaximum) {
  const AllocationCase& c = GetParam();
  webrtc::VideoCodec codec;
  codec.codecType = webrtc::kVideoCodecVP9;
  codec.maxBitrate = c.maxKbps;
  codec.VP9()->numberOfTemporalLayers = static_cast<unsigned char>(c.temporalLayers);
  auto allocator = webrtc::CreateBuiltinVideoBitrateAllocatorFactory()->CreateVideoBitrateAllocator(codec);
  ASSERT_TRUE(allocator);
  const webrtc::VideoBitrateAllocation allocation = allocator->GetAllocation(c.totalBps, 5);
  EXPECT_EQ(allocation.GetTemporalLayerAllocation(0), c.layers);
  EXPECT_FALSE(allocation.IsSpatialLayerUsed(1));
}

INSTANTIATE_TEST_SUITE_P(
    Rates, BuiltinAllocatorTest,
    testing::Values(AllocationCase{"OneLayer", 1, 1'000'000, 5000, {1'000'000}},
                    AllocationCase{"CappedAtMax", 1, 9'000'000, 5000, {5'000'000}},
                    AllocationCase{"TwoLayers", 2, 1'000'000, 5000, {600'000, 400'000}},
                    AllocationCase{"ThreeLayers", 3, 1'000'000, 5000, {400'000, 200'000, 400'000}},
                    AllocationCase{"ZeroIsEmpty", 1, 0, 5000, {}}),
    [](const testing::TestParamInfo<AllocationCase>& info) { return info.param.name; });

}  // namespace
