// The screen-share encoder as the call core builds it: VP9 screen content
// through VideoStreamEncoder on its own queue, fed from a test source, the
// images decoded back with the builtin decoder.

#include <atomic>
#include <chrono>
#include <thread>
#include <climits>
#include <memory>
#include <numeric>
#include <utility>

#include <gtest/gtest.h>

#include "api/field_trials.h"
#include "api/make_ref_counted.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "api/video/builtin_video_bitrate_allocator_factory.h"
#include "api/video_codecs/builtin_video_decoder_factory.h"
#include "api/video_codecs/builtin_video_encoder_factory.h"
#include "codecs/video_codec_test_support.h"
#include "media/base/adapted_video_track_source.h"
#include "screencast/screencast_test_support.h"
#include "video/config/encoder_stream_factory.h"
#include "video/video_stream_encoder.h"

namespace {

using screencast_test::Image;
using screencast_test::ManualClock;
using screencast_test::Recorder;
using screencast_test::TestSource;
using DropReason = webrtc::VideoStreamEncoderObserver::DropReason;
using screencast_test::screencastConfig;
using screencast_test::Harness;

// Decodes images in order with the builtin VP9 decoder.
struct Vp9Receiver {
  Vp9Receiver() {
    webrtc::VideoDecoder::Settings settings;
    settings.set_codec_type(webrtc::kVideoCodecVP9);
    EXPECT_TRUE(decoder->Configure(settings));
    decoder->RegisterDecodeCompleteCallback(&decoded);
  }
  ~Vp9Receiver() { decoder->Release(); }

  int32_t decode(const webrtc::EncodedImage& image) { return decoder->Decode(image, false, 0); }

  std::unique_ptr<webrtc::VideoDecoder> decoder =
      webrtc::CreateBuiltinVideoDecoderFactory()->CreateVideoDecoder(webrtc::SdpVideoFormat("VP9"));
  codec_test::CollectingDecodedCallback decoded;
};

TEST(ScreencastEncoderTest, EncodesScreenFramesThatDecodeBack) {
  Harness harness;
  harness.setBitrate(1'500'000);
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> inputs;
  for (int i = 0; i < 8; ++i) {
    inputs.push_back(screencast_test::textScreen(640, 360, i));
    harness.deliver(inputs.back());
  }
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();

  Recorder& r = harness.recorder;
  ASSERT_EQ(r.images.size(), 8u);
  EXPECT_TRUE(r.images.front().image.IsKey());
  for (std::size_t i = 1; i < r.images.size(); ++i) EXPECT_FALSE(r.images[i].image.IsKey()) << i;
  for (const Image& image : r.images) {
    EXPECT_EQ(image.info.codecType, webrtc::kVideoCodecVP9);
    EXPECT_EQ(image.image._encodedWidth, 640u);
    EXPECT_EQ(image.image._encodedHeight, 360u);
  }
  // RTP time follows the capture time: 200 ms is 18000 ticks.
  EXPECT_EQ(r.images[1].image.RtpTimestamp() - r.images[0].image.RtpTimestamp(), 18'000u);

  ASSERT_EQ(r.configurations.size(), 1u);
  ASSERT_EQ(r.configurations[0].size(), 1u);
  EXPECT_EQ(r.configurations[0][0].width, 640u);
  EXPECT_EQ(r.configurations[0][0].height, 360u);
  EXPECT_EQ(r.configurations[0][0].max_framerate, 5);
  EXPECT_EQ(r.configurations[0][0].max_qp, 56);
  EXPECT_EQ(r.contentType, webrtc::VideoEncoderConfig::ContentType::kScreen);
  EXPECT_EQ(r.minTransmitBitrateBps, 400'000);
  ASSERT_FALSE(r.allocations.empty());
  EXPECT_EQ(r.allocations.back().get_sum_bps(), 1'500'000u);
  EXPECT_EQ(r.implementationName, "libvpx");
  EXPECT_EQ(r.sent, 8);
  EXPECT_EQ(r.encodeTimeReports, 8);
  EXPECT_GE(r.lastUsagePercent, 0);
  EXPECT_EQ(harness.source.wants().max_framerate_fps, 5);

  Vp9Receiver receiver;
  for (const Image& image : r.images) ASSERT_EQ(receiver.decode(image.image), WEBRTC_VIDEO_CODEC_OK);
  ASSERT_EQ(receiver.decoded.frames.size(), 8u);
  const webrtc::VideoFrame& last = receiver.decoded.frames.back();
  ASSERT_EQ(last.width(), 640);
  ASSERT_EQ(last.height(), 360);
  EXPECT_GT(codec_test::psnr(*last.video_frame_buffer()->ToI420(), *inputs.back()), 30.0);
}

TEST(ScreencastEncoderTest, FrameSizeChangeReconfiguresTheEncoder) {
  Harness harness;
  harness.setBitrate(1'500'000);
  for (int i = 0; i < 3; ++i) harness.deliver(screencast_test::textScreen(640, 360, i));
  for (int i = 0; i < 3; ++i) harness.deliver(screencast_test::textScreen(800, 600, i));
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();

  Recorder& r = harness.recorder;
  ASSERT_EQ(r.configurations.size(), 2u);
  EXPECT_EQ(r.configurations[1][0].width, 800u);
  EXPECT_EQ(r.configurations[1][0].height, 600u);
  ASSERT_EQ(r.images.size(), 6u);
  EXPECT_TRUE(r.images[3].image.IsKey());
  EXPECT_EQ(r.images[3].image._encodedWidth, 800u);
  Vp9Receiver receiver;
  for (const Image& image : r.images) ASSERT_EQ(receiver.decode(image.image), WEBRTC_VIDEO_CODEC_OK);
  ASSERT_EQ(receiver.decoded.frames.size(), 6u);
  EXPECT_EQ(receiver.decoded.frames.back().width(), 800);
  EXPECT_EQ(receiver.decoded.frames.back().height(), 600);
}

TEST(ScreencastEncoderTest, NoBitrateEncodesNothingAndZeroPauses) {
  Harness harness;
  // As created by the call core: no rate yet, so nothing is encoded.
  harness.deliver(screencast_test::textScreen(320, 180, 0));
  ASSERT_TRUE(harness.waitSettled());
  EXPECT_EQ(harness.recorder.read([&] { return harness.recorder.sent; }), 0);

  harness.setBitrate(800'000);
  for (int i = 1; i < 4; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  ASSERT_TRUE(harness.waitSettled());
  ASSERT_EQ(harness.recorder.read([&] { return harness.recorder.sent; }), 3);
  const int refreshesBeforePause = harness.source.refreshRequests.load();
  EXPECT_GE(refreshesBeforePause, 1);  // resuming asks the source for the current screen

  harness.setBitrate(0);
  for (int i = 4; i < 8; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  ASSERT_TRUE(harness.waitSettled());
  harness.recorder.read([&] {
    EXPECT_EQ(harness.recorder.sent, 3);
    EXPECT_EQ(harness.recorder.dropsOf(DropReason::kMediaOptimization), 5);  // the first frame too
    EXPECT_EQ(harness.recorder.sinkDrops, 5);
    EXPECT_EQ(harness.recorder.suspends, (std::vector<bool>{false, true}));
    return 0;
  });

  harness.setBitrate(800'000);
  harness.encoder->SendKeyFrame();
  for (int i = 8; i < 11; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();
  Recorder& r = harness.recorder;
  EXPECT_EQ(r.sent, 6);
  EXPECT_EQ(r.suspends, (std::vector<bool>{false, true, false}));
  EXPECT_GT(harness.source.refreshRequests.load(), refreshesBeforePause);
  EXPECT_TRUE(r.images[3].image.IsKey());
}

TEST(ScreencastEncoderTest, LowerTargetGivesSmallerImages) {
  auto averageDeltaBytes = [](int64_t bps) {
    Harness harness;
    harness.setBitrate(bps);
    for (int i = 0; i < 20; ++i) harness.deliver(codec_test::movingGradient(640, 360, i, 24));
    EXPECT_TRUE(harness.waitSettled());
    harness.stop();
    std::size_t bytes = 0;
    int count = 0;
    // Skip the key frame and the first few while the rate control settles.
    for (std::size_t i = 5; i < harness.recorder.images.size(); ++i) {
      bytes += harness.recorder.images[i].image.size();
      ++count;
    }
    EXPECT_GT(count, 0);
    return count ? static_cast<double>(bytes) / count : 0.0;
  };
  const double high = averageDeltaBytes(2'000'000);
  const double low = averageDeltaBytes(150'000);
  EXPECT_LT(low, high * 0.5) << "high " << high << " low " << low;
}

TEST(ScreencastEncoderTest, SendKeyFrameMakesTheNextImageAKeyFrame) {
  Harness harness;
  harness.setBitrate(1'000'000);
  for (int i = 0; i < 3; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  harness.encoder->SendKeyFrame();
  for (int i = 3; i < 6; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  harness.encoder->SendKeyFrame({webrtc::VideoFrameType::kVideoFrameKey});
  harness.deliver(screencast_test::textScreen(320, 180, 6));
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();

  std::vector<bool> keys;
  for (const Image& image : harness.recorder.images) keys.push_back(image.image.IsKey());
  EXPECT_EQ(keys, (std::vector<bool>{true, false, false, true, false, false, true}));
}

TEST(ScreencastEncoderTest, FramesAboveTheMaxFramerateAreDropped) {
  Harness harness;
  harness.setBitrate(1'000'000);
  // 20 frames 50 ms apart: a second of 20 fps against a ceiling of 5.
  for (int i = 0; i < 20; ++i) harness.deliver(screencast_test::textScreen(320, 180, i), 50);
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();
  Recorder& r = harness.recorder;
  EXPECT_EQ(r.sent, 5);
  EXPECT_EQ(r.dropsOf(DropReason::kMediaOptimization), 15);
  EXPECT_EQ(r.sinkDrops, 15);
}

// A screen source built as the call core builds its own: frames adapted to
// what the sinks want before they are delivered.
class ScreenSource : public rtc::AdaptedVideoTrackSource {
public:
  bool is_screencast() const override { return true; }

  void capture(const rtc::scoped_refptr<webrtc::I420Buffer>& buffer, int64_t timeUs) {
    int width = 0, height = 0, cropWidth = 0, cropHeight = 0, cropX = 0, cropY = 0;
    if (!AdaptFrame(buffer->width(), buffer->height(), timeUs, &width, &height, &cropWidth, &cropHeight, &cropX,
                    &cropY)) {
      return;  // AdaptFrame told the sinks
    }
    rtc::scoped_refptr<webrtc::VideoFrameBuffer> out = buffer;
    if (width != buffer->width() || height != buffer->height()) {
      auto scaled = webrtc::I420Buffer::Create(width, height);
      scaled->CropAndScaleFrom(*buffer, cropX, cropY, cropWidth, cropHeight);
      out = scaled;
    }
    OnFrame(webrtc::VideoFrame::Builder().set_video_frame_buffer(out).set_timestamp_us(timeUs).build());
  }
};

TEST(ScreencastEncoderTest, AdaptedScreenSourceKeepsToTheEncoderFramerate) {
  Harness harness;
  auto screen = rtc::make_ref_counted<ScreenSource>();
  harness.encoder->SetSource(screen.get(), webrtc::DegradationPreference::MAINTAIN_RESOLUTION);
  EXPECT_FALSE(harness.source.hasSink());
  harness.setBitrate(1'000'000);
  // Two seconds at 20 fps. The first frame configures the encoder, which
  // then tells the source its ceiling of 5 through the wants.
  for (int i = 0; i < 40; ++i) {
    screen->capture(screencast_test::textScreen(320, 180, i), harness.clock.TimeInMicroseconds());
    harness.clock.advanceMs(50);
    ++harness.delivered;
    if (i == 0) {
      ASSERT_TRUE(harness.waitSettled());
    }
  }
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();
  Recorder& r = harness.recorder;
  EXPECT_EQ(r.sent, 10);
  // The source dropped the excess itself; the encoder at most the one frame
  // the source let through as it switched to the new ceiling.
  EXPECT_EQ(r.dropsOf(DropReason::kSource) + r.dropsOf(DropReason::kMediaOptimization), 30);
  EXPECT_LE(r.dropsOf(DropReason::kMediaOptimization), 1);
  Vp9Receiver receiver;
  for (const Image& image : r.images) ASSERT_EQ(receiver.decode(image.image), WEBRTC_VIDEO_CODEC_OK);
}

TEST(ScreencastEncoderTest, StopWithFramesInFlightEndsAllCallbacks) {
  Harness harness;
  harness.setBitrate(3'000'000);
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(codec_test::movingGradient(1280, 720, i, 8));
  // Faster than the encoder takes them, so most still wait on its queue.
  for (int i = 0; i < 40; ++i) harness.deliver(frames[i % 4]);
  harness.encoder->Stop();
  harness.recorder.closed = true;
  EXPECT_FALSE(harness.source.hasSink());
  // Calls after Stop are ignored, not crashes.
  harness.setBitrate(1'000'000);
  harness.encoder->SendKeyFrame();
  harness.encoder->ConfigureEncoder(screencastConfig(), 65'535);
  harness.encoder->SetSource(&harness.source, webrtc::DegradationPreference::MAINTAIN_RESOLUTION);
  EXPECT_FALSE(harness.source.hasSink());
  harness.encoder.reset();
  EXPECT_EQ(harness.recorder.lateCallbacks.load(), 0);
}

// The call core may tear the encoder down from its sink (the data channel
// closed while a frame was being sent).
class StoppingSink : public webrtc::VideoStreamEncoderInterface::EncoderSink {
public:
  explicit StoppingSink(webrtc::VideoStreamEncoder*& encoder) : m_encoder(encoder) {}
  Result OnEncodedImage(const webrtc::EncodedImage&, const webrtc::CodecSpecificInfo*) override {
    m_encoder->Stop();
    ++images;
    return Result(Result::OK);
  }
  void OnEncoderConfigurationChanged(std::vector<webrtc::VideoStream>, bool, webrtc::VideoEncoderConfig::ContentType,
                                     int) override {}
  void OnBitrateAllocationUpdated(const webrtc::VideoBitrateAllocation&) override {}
  void OnVideoLayersAllocationUpdated(webrtc::VideoLayersAllocation) override {}

  std::atomic<int> images{0};

private:
  webrtc::VideoStreamEncoder*& m_encoder;
};

TEST(ScreencastEncoderTest, StopFromTheSinkEndsCallbacksAfterThatImage) {
  Harness harness;
  webrtc::VideoStreamEncoder* encoder = harness.encoder.get();
  StoppingSink sink(encoder);
  harness.encoder->SetSink(&sink, false);
  harness.setBitrate(1'000'000);
  harness.deliver(screencast_test::textScreen(320, 180, 0));
  // The sink is no recorder: poll for it, generously.
  for (int waited = 0; sink.images.load() == 0 && waited < 60'000; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(sink.images.load(), 1);
  harness.recorder.closed = true;
  for (int i = 1; i < 4; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  EXPECT_FALSE(harness.source.hasSink());
  harness.encoder.reset();
  EXPECT_EQ(sink.images.load(), 1);
  EXPECT_EQ(harness.recorder.lateCallbacks.load(), 0);
}

TEST(ScreencastEncoderTest, FrameWithoutPixelsIsDroppedAndEncodingGoesOn) {
  Harness harness;
  harness.setBitrate(1'000'000);
  harness.source.deliver(webrtc::VideoFrame::Builder().set_timestamp_us(harness.clock.TimeInMicroseconds()).build());
  ++harness.delivered;
  harness.clock.advanceMs(200);
  harness.deliver(screencast_test::textScreen(320, 180, 0));
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();
  Recorder& r = harness.recorder;
  EXPECT_EQ(r.dropsOf(DropReason::kSource), 1);
  ASSERT_EQ(r.images.size(), 1u);
  EXPECT_TRUE(r.images[0].image.IsKey());
}

TEST(ScreencastEncoderTest, UnknownCodecIsReportedAndANewConfigRecovers) {
  webrtc::VideoEncoderConfig bad = screencastConfig();
  bad.codec_type = webrtc::kVideoCodecGeneric;
  bad.video_format = webrtc::SdpVideoFormat("NOT-A-CODEC");
  Harness harness(std::move(bad));
  harness.setBitrate(1'000'000);
  for (int i = 0; i < 3; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  ASSERT_TRUE(harness.waitSettled());
  harness.recorder.read([&] {
    EXPECT_GE(harness.recorder.failedConfigurations, 1);
    EXPECT_EQ(harness.recorder.dropsOf(DropReason::kEncoder), 3);
    EXPECT_TRUE(harness.recorder.images.empty());
    EXPECT_TRUE(harness.recorder.configurations.empty());
    return 0;
  });

  harness.encoder->ConfigureEncoder(screencastConfig(), 65'535);
  for (int i = 3; i < 5; ++i) harness.deliver(screencast_test::textScreen(320, 180, i));
  ASSERT_TRUE(harness.waitSettled());
  harness.stop();
  ASSERT_EQ(harness.recorder.images.size(), 2u);
  EXPECT_TRUE(harness.recorder.images[0].image.IsKey());
  EXPECT_EQ(harness.recorder.configurations.size(), 1u);
}

}  // namespace
