#include "rtc_base/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <vector>

#include "api/task_queue/default_task_queue_factory.h"
#include "rtc_base/physical_socket_server.h"

namespace {

using namespace std::chrono_literals;

std::unique_ptr<rtc::Thread> startedThread(const char* name) {
  auto thread = rtc::Thread::Create();
  thread->SetName(name, nullptr);
  EXPECT_TRUE(thread->Start());
  return thread;
}

TEST(ThreadTest, RunsPostedTasksInOrderOnItsOwnThread) {
  auto thread = startedThread("webrtcSignalingThread");
  EXPECT_EQ(thread->name(), "webrtcSignalingThread");
  EXPECT_FALSE(thread->IsCurrent());
  std::vector<int> order;
  std::promise<void> done;
  for (int i = 0; i < 100; ++i) {
    thread->PostTask([&, i] {
      EXPECT_TRUE(thread->IsCurrent());
      EXPECT_EQ(rtc::Thread::Current(), thread.get());
      EXPECT_EQ(webrtc::TaskQueueBase::Current(), thread.get());
      order.push_back(i);
      if (i == 99) done.set_value();
    });
  }
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  EXPECT_EQ(rtc::Thread::Current(), nullptr);
}

TEST(ThreadTest, DelayedTasksRunByDueTimeAndEqualTimesKeepTheirOrder) {
  auto thread = startedThread("worker");
  std::vector<int> order;
  std::promise<void> done;
  thread->PostDelayedTask([&] { order.push_back(3); done.set_value(); }, webrtc::TimeDelta::Millis(60));
  thread->PostDelayedTask([&] { order.push_back(1); }, webrtc::TimeDelta::Millis(20));
  thread->PostDelayedTask([&] { order.push_back(2); }, webrtc::TimeDelta::Millis(20));
  thread->PostTask([&] { order.push_back(0); });
  ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(ThreadTest, BlockingCallReturnsTheValueAndRunsInlineOnItsOwnThread) {
  auto thread = startedThread("sig");
  EXPECT_EQ(thread->BlockingCall([] { return 42; }), 42);
  const bool nestedInline = thread->BlockingCall([&] { return thread->BlockingCall([&] { return thread->IsCurrent(); }); });
  EXPECT_TRUE(nestedInline);
  thread->BlockingCall([] {});
}

TEST(ThreadTest, BlockingCallPassesTheExceptionOn) {
  auto thread = startedThread("sig");
  EXPECT_THROW(thread->BlockingCall([]() -> int { throw std::invalid_argument("bad"); }), std::invalid_argument);
  // The thread keeps running after a throwing call.
  EXPECT_EQ(thread->BlockingCall([] { return 1; }), 1);
}

TEST(ThreadTest, BlockingCallToAThreadThatIsNotRunningFailsInsteadOfHanging) {
  auto notStarted = rtc::Thread::Create();
  EXPECT_THROW(notStarted->BlockingCall([] { return 1; }), std::runtime_error);
  auto stopped = startedThread("stopped");
  stopped->Stop();
  EXPECT_FALSE(stopped->IsRunning());
  EXPECT_THROW(stopped->BlockingCall([] {}), std::runtime_error);
}

TEST(ThreadTest, StopLetsTheRunningTaskFinishAndDropsTheRest) {
  auto thread = startedThread("stopping");
  std::promise<void> entered;
  std::atomic<bool> release{false};
  std::atomic<int> ran{0};
  thread->PostTask([&] {
    entered.set_value();
    while (!release) std::this_thread::sleep_for(1ms);
    ++ran;
  });
  thread->PostTask([&] { ++ran; });
  thread->PostDelayedTask([&] { ++ran; }, webrtc::TimeDelta::Seconds(100));
  entered.get_future().wait();
  std::thread releaser([&] {
    std::this_thread::sleep_for(20ms);
    release = true;
  });
  thread->Stop();
  releaser.join();
  EXPECT_EQ(ran.load(), 1);
  thread->PostTask([&] { ++ran; });  // dropped, not queued forever
  thread->Stop();                    // idempotent
  EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadTest, AThrowingTaskDoesNotEndTheThread) {
  auto thread = startedThread("throws");
  thread->PostTask([] { throw std::runtime_error("task failed"); });
  EXPECT_EQ(thread->BlockingCall([] { return 7; }), 7);
}

TEST(ThreadTest, KeepsItsSocketServerWhichSaysWhetherItDoesNetworkIo) {
  auto network = rtc::Thread::CreateWithSocketServer();
  auto worker = rtc::Thread::Create();
  rtc::Thread custom(std::make_unique<rtc::PhysicalSocketServer>());
  ASSERT_NE(network->socketserver(), nullptr);
  ASSERT_NE(worker->socketserver(), nullptr);
  EXPECT_TRUE(network->socketserver()->handles_io());
  EXPECT_FALSE(worker->socketserver()->handles_io());
  EXPECT_TRUE(custom.socketserver()->handles_io());
  custom.Start();
  EXPECT_EQ(custom.BlockingCall([] { return 3; }), 3);
}

TEST(ThreadTest, SetNameOnlyBeforeStart) {
  auto thread = rtc::Thread::Create();
  int marker = 0;
  EXPECT_TRUE(thread->SetName("named", nullptr));
  EXPECT_TRUE(thread->SetName("with-address", &marker));
  EXPECT_NE(thread->name().find("with-address 0x"), std::string::npos);
  thread->Start();
  EXPECT_FALSE(thread->SetName("late", nullptr));
  EXPECT_FALSE(thread->Start());
}

TEST(DefaultTaskQueueFactoryTest, QueuesRunTasksAndStopWhenDeleted) {
  auto factory = webrtc::CreateDefaultTaskQueueFactory();
  auto queue = factory->CreateTaskQueue("TaskQueue for test", webrtc::TaskQueueFactory::Priority::NORMAL);
  std::promise<bool> current;
  queue->PostTask([&] { current.set_value(queue->IsCurrent()); });
  EXPECT_TRUE(current.get_future().get());
  std::atomic<bool> late{false};
  queue->PostDelayedTask([&] { late = true; }, webrtc::TimeDelta::Seconds(100));
  queue.reset();
  EXPECT_FALSE(late.load());
}

}  // namespace
