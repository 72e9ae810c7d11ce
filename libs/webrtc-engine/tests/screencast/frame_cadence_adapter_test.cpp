// The adapter between a screen source and the encoder queue: frames reach
// the queue in order with their arrival time, the rate is estimated, and
// nothing gets through once it is shut down.

#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "api/field_trials.h"
#include "api/task_queue/default_task_queue_factory.h"
#include "screencast/screencast_test_support.h"
#include "video/frame_cadence_adapter.h"

namespace {

class Collecting : public webrtc::FrameCadenceAdapterInterface::Callback {
public:
  void OnFrame(webrtc::Timestamp postTime, bool, const webrtc::VideoFrame& frame) override {
    EXPECT_TRUE(webrtc::TaskQueueBase::Current() != nullptr);
    std::lock_guard lock(m_mutex);
    postTimes.push_back(postTime);
    ids.push_back(frame.id());
    m_changed.notify_all();
  }
  void OnDiscardedFrame() override {
    std::lock_guard lock(m_mutex);
    ++discarded;
    m_changed.notify_all();
  }
  void RequestRefreshFrame() override {}

  bool waitForEvents(std::size_t count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(60),
                              [&] { return postTimes.size() + static_cast<std::size_t>(discarded) >= count; });
  }

  std::vector<webrtc::Timestamp> postTimes;
  std::vector<uint16_t> ids;
  int discarded = 0;

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

TEST(FrameCadenceAdapterTest, PostsFramesInOrderAndEstimatesTheRate) {
  webrtc::FieldTrials fieldTrials("");
  screencast_test::ManualClock clock;
  Collecting callback;
  auto queue = webrtc::CreateDefaultTaskQueueFactory()->CreateTaskQueue(
      "ScreencastEncoderQueue", webrtc::TaskQueueFactory::Priority::NORMAL);
  auto adapter = webrtc::FrameCadenceAdapterInterface::Create(&clock, queue.get(), fieldTrials);
  adapter->Initialize(&callback);
  EXPECT_FALSE(adapter->GetInputFrameRateFps());

  const auto buffer = screencast_test::textScreen(64, 32, 0);
  for (uint16_t id = 1; id <= 20; ++id) {
    adapter->OnFrame(webrtc::VideoFrame::Builder().set_video_frame_buffer(buffer).set_id(id).build());
    clock.advanceMs(50);
  }
  adapter->OnDiscardedFrame();
  ASSERT_TRUE(callback.waitForEvents(21));
  EXPECT_EQ(adapter->GetInputFrameRateFps(), 20u);

  adapter->Shutdown();
  adapter->OnFrame(webrtc::VideoFrame::Builder().set_video_frame_buffer(buffer).set_id(99).build());
  adapter->OnDiscardedFrame();
  queue.reset();  // runs or drops what was posted, then joins
  ASSERT_EQ(callback.ids.size(), 20u);
  for (uint16_t i = 0; i < 20; ++i) {
    EXPECT_EQ(callback.ids[i], i + 1);
    EXPECT_EQ(callback.postTimes[i].ms() - callback.postTimes[0].ms(), 50 * i);
  }
  EXPECT_EQ(callback.discarded, 1);
}

}  // namespace
