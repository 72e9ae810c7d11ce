// The controller between its two threads: the WebRTC signaling thread that
// feeds statistics (the test's main thread) and WebRTC's encoder thread that
// asks for switches and reports the encoder in use (a real second thread).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recording_callback.h"
#include "stats_feed.h"
#include "vadiz/adaptation/video_adaptation_controller.h"

namespace vadiz::adaptation {
namespace {

using adaptation_test::Calls;
using adaptation_test::RecordingCallback;
using adaptation_test::StatsFeed;
using webrtc::ScalabilityMode;
using webrtc::SdpVideoFormat;

constexpr auto kPatience = std::chrono::seconds(20);

SdpVideoFormat h264() { return SdpVideoFormat("H264", {{"packetization-mode", "1"}, {"profile-level-id", "42e01f"}}); }
SdpVideoFormat vp8() { return SdpVideoFormat("VP8", {}, {ScalabilityMode::kL1T1, ScalabilityMode::kL1T3}); }

VideoAdaptationConfig adaptationConfig() {
  VideoAdaptationConfig config;
  config.enable_switch_to_vpx = true;
  config.scalability_mode = VideoScalabilityMode::L1T3;
  config.bad_network = {300, 10};
  config.good_network = {150, 2};
  return config;
}

// What the encoder thread has done, for the signaling side to wait on.
struct EncoderLog {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  std::vector<std::string> switches;

  bool waitForSwitches(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kPatience, [&] { return switches.size() >= count; });
  }
};

TEST(VideoAdaptationControllerThreadsTest, EncoderThreadTakesEverySwitchExactlyOnce) {
  constexpr int kCycles = 50;
  auto calls = std::make_shared<Calls>();
  VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
  controller.configure(adaptationConfig());
  controller.setEnabled(true);

  EncoderLog encoderLog;
  std::jthread encoder([&](std::stop_token stop) {
    // The selector is created on the encoder side, then WebRTC starts on H.264.
    controller.chooseBadNetworkEncoder({h264(), vp8()});
    controller.updateCurrentEncoder(h264());
    {
      std::lock_guard lock(encoderLog.mutex);
      encoderLog.started = true;
    }
    encoderLog.changed.notify_all();
    // WebRTC asks on every bitrate or resolution change; here as fast as it can.
    while (!stop.stop_requested()) {
      if (auto format = controller.provideEncoder()) {
        controller.updateCurrentEncoder(*format);
        {
          std::lock_guard lock(encoderLog.mutex);
          encoderLog.switches.push_back(format->name);
        }
        encoderLog.changed.notify_all();
      }
      EXPECT_EQ(controller.worstNetFrameWidth(), 320);
      std::this_thread::yield();
    }
  });
  {
    std::unique_lock lock(encoderLog.mutex);
    ASSERT_TRUE(encoderLog.changed.wait_for(lock, kPatience, [&] { return encoderLog.started; }));
  }

  StatsFeed feed;
  Calls expectedCalls;
  std::vector<std::string> expectedSwitches;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const webrtc::Timestamp base = webrtc::Timestamp::Seconds(1 + 100 * cycle);
    feed.at(base);
    controller.onOutboundStats(feed.raw(400, 0));  // the first rtt sample of a fresh history
    ASSERT_EQ(controller.networkQuality(), NetworkQuality::WORST);
    expectedSwitches.push_back("VP8");
    ASSERT_TRUE(encoderLog.waitForSwitches(expectedSwitches.size()));

    feed.at(base + webrtc::TimeDelta::Seconds(40));
    controller.onOutboundStats(feed.silence());  // nothing measured: good, long after the bad report
    ASSERT_EQ(controller.networkQuality(), NetworkQuality::GOOD);
    expectedSwitches.push_back("H264");
    ASSERT_TRUE(encoderLog.waitForSwitches(expectedSwitches.size()));

    expectedCalls.insert(expectedCalls.end(),
                         {"scalability UNKNOWN", "limits 119925 320", "scalability L1T3", "reset"});
  }
  encoder.request_stop();
  encoder.join();

  EXPECT_EQ(encoderLog.switches, expectedSwitches);
  EXPECT_EQ(*calls, expectedCalls);
  EXPECT_EQ(controller.provideEncoder(), std::nullopt);
}

TEST(VideoAdaptationControllerThreadsTest, ReconfiguringWhileTheEncoderSideChurnsStaysConsistent) {
  constexpr int kRounds = 300;
  auto calls = std::make_shared<Calls>();
  VideoAdaptationController controller(std::make_unique<RecordingCallback>(calls));
  controller.configure(adaptationConfig());
  controller.setEnabled(true);
  controller.chooseBadNetworkEncoder({h264(), vp8()});

  std::jthread encoder([&](std::stop_token stop) {
    for (int i = 0; !stop.stop_requested(); ++i) {
      // Selectors come and go with their formats; the encoder flips.
      controller.chooseBadNetworkEncoder(i % 2 == 0 ? std::vector{h264(), vp8()} : std::vector{vp8(), h264()});
      controller.updateCurrentEncoder(i % 3 == 0 ? vp8() : h264());
      (void)controller.provideEncoder();
      (void)controller.isConfigured();
    }
  });

  StatsFeed feed;
  for (int round = 0; round < kRounds; ++round) {
    VideoAdaptationConfig config = adaptationConfig();
    config.bad_net_frame_width = 600 + round % 2;
    controller.configure(config);
    feed.restart(5);
    controller.onOutboundStats(feed.averages(round % 2 == 0 ? 400 : 200, 0));
    EXPECT_EQ(controller.badNetFrameWidth(), 600 + round % 2);
  }
  encoder.request_stop();
  encoder.join();

  // Every round starts a fresh link state with a single sample, so the
  // quality is what the last one says: 200 ms is intermediate.
  EXPECT_EQ(controller.networkQuality(), NetworkQuality::INTERMEDIATE);
  EXPECT_TRUE(controller.isConfigured());
  for (const auto& call : *calls) {
    EXPECT_TRUE(call == "limits 119925 320" || call.rfind("scalability ", 0) == 0) << call;
  }
}

}  // namespace
}  // namespace vadiz::adaptation
