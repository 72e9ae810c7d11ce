#include "vadiz/tasks/task_queue.h"

#include "vadiz/tasks/task_queue_factory.h"
#include "vadiz/tasks/task_queue_factory_wrapper.h"

#include "../common/log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vadiz::tasks {
namespace {

using test_support::Event;
using test::LogCapture;
using QueuePtr = std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter>;
using Clock = std::chrono::system_clock;

bool isWorking(webrtc::TaskQueueBase* queue) {
  if (auto* pooled = dynamic_cast<TaskQueue<ThreadPoolExecutionContext>*>(queue)) return pooled->isWorking();
  return dynamic_cast<TaskQueue<SingleThreadExecutionContext>*>(queue)->isWorking();
}

class TaskQueueTest : public ::testing::Test {
protected:
  QueuePtr makeQueue(const char* name = "test") {
    return m_factory->CreateTaskQueue(name, webrtc::TaskQueueFactory::Priority::NORMAL);
  }

  // Declared first: goes last, after every queue of a test.
  std::shared_ptr<ExecutionContextManager> m_manager = std::make_shared<ExecutionContextManager>(4);
  std::unique_ptr<webrtc::TaskQueueFactory> m_factory = createTaskQueueFactoryOnTopOfSharedThreadPool(m_manager);
};

TEST_F(TaskQueueTest, TasksRunSeriallyInPostingOrderMarkedAsTheCurrentQueue) {
  QueuePtr queue = makeQueue();
  QueuePtr other = makeQueue("other");
  EXPECT_EQ(webrtc::TaskQueueBase::Current(), nullptr);
  constexpr int kTasks = 500;
  std::vector<int> order;  // guarded by the queue itself
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> markedWrong{false};
  Event done;
  for (int i = 0; i < kTasks; ++i) {
    queue->PostTask([&, i] {
      if (++running != 1) overlapped = true;
      if (!queue->IsCurrent() || other->IsCurrent() || webrtc::TaskQueueBase::Current() != queue.get()) {
        markedWrong = true;
      }
      order.push_back(i);
      --running;
      if (i == kTasks - 1) done.set();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(markedWrong);
  ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasks));
  for (int i = 0; i < kTasks; ++i) ASSERT_EQ(order[i], i);
  EXPECT_FALSE(queue->IsCurrent());
}

TEST_F(TaskQueueTest, QueuesRunInParallelWithEachOther) {
  QueuePtr first = makeQueue("first");
  QueuePtr second = makeQueue("second");
  test_support::Rendezvous meeting(2);
  std::atomic<int> met{0};
  Event done;
  std::atomic<int> left{2};
  for (auto* queue : {first.get(), second.get()}) {
    queue->PostTask([&] {
      if (meeting.arriveAndWait()) ++met;
      if (--left == 0) done.set();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(met, 2);
}

TEST_F(TaskQueueTest, AThrowingTaskIsLoggedAndTheQueueGoesOn) {
  LogCapture log;
  QueuePtr queue = makeQueue();
  Event done;
  std::atomic<bool> stillCurrent{false};
  queue->PostTask([] { throw std::runtime_error("out of cheese"); });
  queue->PostTask([] { throw 7; });  // not a std::exception: silently dropped below
  queue->PostDelayedTask([] { throw std::logic_error("late"); }, webrtc::TimeDelta::Zero());
  queue->PostDelayedTask(
      [&] {
        stillCurrent = queue->IsCurrent();
        done.set();
      },
      webrtc::TimeDelta::Millis(1));
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(stillCurrent);
  const auto lines = log.lines();
  EXPECT_EQ(lines, (std::vector<std::string>{"error: TaskQueue: the task raised an exception: out of cheese",
                                             "error: TaskQueue: the task raised an exception: late"}));
}

TEST_F(TaskQueueTest, TheCurrentQueueIsRestoredAfterATaskEvenWhenItThrows) {
  // A dedicated thread, so the check below runs on the very thread of the task.
  auto single = m_manager->createSingleThreadExecutionContext();
  single->start();
  TaskQueueFactory<SingleThreadExecutionContext> factory(single);
  QueuePtr queue = factory.CreateTaskQueue("single", webrtc::TaskQueueFactory::Priority::LOW);
  queue->PostTask([] { throw 1; });
  queue->PostTask([] { throw std::runtime_error("x"); });
  Event checked;
  std::atomic<bool> cleared{false};
  queue->PostTask([&] {
    boost::asio::post(single->backend()->executor(), [&] {
      cleared = webrtc::TaskQueueBase::Current() == nullptr;
      checked.set();
    });
  });
  ASSERT_TRUE(checked.wait());
  EXPECT_TRUE(cleared);
}

TEST(TimeDeltaRounding, QueueDelaysAreRoundedToTheNearestMillisecondHalfUp) {
  struct Case {
    int64_t us;
    int64_t ms;
  };
  for (const Case c : {Case{0, 0}, Case{499, 0}, Case{500, 1}, Case{1'499, 1}, Case{1'500, 2}, Case{-500, 0},
                       Case{-501, -1}, Case{-1'500, -1}, Case{-1'501, -2}, Case{2'000'000, 2'000}}) {
    EXPECT_EQ(webrtc::TimeDelta::Micros(c.us).ms(), c.ms) << c.us;
  }
}

TEST_F(TaskQueueTest, DelayedTasksWaitAtLeastTheirDelayOnTheWallClock) {
  QueuePtr queue = makeQueue();
  const auto posted = Clock::now();
  Event done;
  Clock::time_point ran;
  bool current = false;
  queue->PostDelayedTask(
      [&] {
        ran = Clock::now();
        current = queue->IsCurrent();
        done.set();
      },
      webrtc::TimeDelta::Millis(40));
  ASSERT_TRUE(done.wait());
  EXPECT_GE(ran - posted, std::chrono::milliseconds(40));
  EXPECT_TRUE(current);
}

TEST_F(TaskQueueTest, DelayedTasksRunByDeadlineThenByPostingOrder) {
  QueuePtr queue = makeQueue();
  std::vector<std::string> order;  // guarded by the queue
  Event done;
  auto record = [&](std::string name) { return [&order, name] { order.push_back(name); }; };
  // Deadlines 100 ms apart, so a poster delayed by the machine keeps the order.
  queue->PostDelayedTask(record("c 300ms"), webrtc::TimeDelta::Millis(300));
  queue->PostDelayedTask(record("a 100ms"), webrtc::TimeDelta::Millis(100));  // earlier: moves the timer
  queue->PostDelayedTask(record("b 200ms"), webrtc::TimeDelta::Millis(200));  // later: only inserted
  for (int i = 0; i < 5; ++i)
    queue->PostDelayedTask(record("same " + std::to_string(i)), webrtc::TimeDelta::Millis(350));
  queue->PostDelayedTask([&] { done.set(); }, webrtc::TimeDelta::Millis(400));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(order, (std::vector<std::string>{"a 100ms", "b 200ms", "c 300ms", "same 0", "same 1", "same 2", "same 3",
                                             "same 4"}));
}

TEST_F(TaskQueueTest, ZeroAndNegativeDelaysRunAfterWhatIsAlreadyQueuedNeverInline) {
  QueuePtr queue = makeQueue();
  std::vector<std::string> order;  // guarded by the queue
  Event done;
  queue->PostTask([&] {
    queue->PostTask([&] { order.push_back("queued"); });
    queue->PostDelayedTask([&] { order.push_back("zero"); }, webrtc::TimeDelta::Zero());
    queue->PostDelayedTask([&] { order.push_back("negative"); }, webrtc::TimeDelta::Micros(-1'501));
    order.push_back("poster");
  });
  queue->PostDelayedTask([&] { done.set(); }, webrtc::TimeDelta::Millis(5));
  ASSERT_TRUE(done.wait());
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "poster");
  EXPECT_EQ(order[1], "queued");
  // Either may come first: the timer can fire for "zero" before "negative"
  // has been posted.
  EXPECT_EQ((std::set<std::string>{order[2], order[3]}), (std::set<std::string>{"zero", "negative"}));
}

// A task whose destruction is visible: tells whether it ran and when it was
// given up.
struct Probe {
  std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  absl::AnyInvocable<void() &&> task() {
    return [ran = ran, keep = alive] { *ran = true; };
  }
  bool destroyed() const { return alive.use_count() == 1; }
};

TEST_F(TaskQueueTest, AfterDeleteNothingRunsAndLaterPostsAreDroppedAtOnce) {
  QueuePtr queue = makeQueue();
  Probe delayed;
  queue->PostDelayedTask(delayed.task(), webrtc::TimeDelta::Millis(30));
  queue->Delete();
  EXPECT_FALSE(isWorking(queue.get()));
  EXPECT_TRUE(delayed.destroyed());  // pending delayed tasks go with Delete

  Probe immediate;
  Probe late;
  queue->PostTask(immediate.task());
  queue->PostDelayedTask(late.task(), webrtc::TimeDelta::Zero());
  EXPECT_TRUE(immediate.destroyed());
  EXPECT_TRUE(late.destroyed());

  queue->Delete();  // a second Delete has nothing to wait for
  queue.reset();    // and the owner's deleter calls it once more
  EXPECT_FALSE(*delayed.ran);
  EXPECT_FALSE(*immediate.ran);
  EXPECT_FALSE(*late.ran);
}

TEST_F(TaskQueueTest, DeleteWaitsForTheRunningTaskAndDropsWhatIsQueuedBehindIt) {
  QueuePtr queue = makeQueue();
  Event started;
  std::atomic<bool> finished{false};
  std::atomic<bool> sawStop{false};
  // The running task holds the strand until Delete has stopped the queue, so
  // the probe is certainly still queued at that moment.
  queue->PostTask([&] {
    started.set();
    sawStop = test_support::eventually([&] { return !isWorking(queue.get()); });
    finished = true;
  });
  Probe queued;
  queue->PostTask(queued.task());
  ASSERT_TRUE(started.wait());

  queue->Delete();
  EXPECT_TRUE(finished);  // Delete returned only after the running task ended
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(*queued.ran);
  EXPECT_TRUE(queued.destroyed());
}

TEST_F(TaskQueueTest, DeleteFromTheQueuesOwnTaskStopsItWithoutWaitingForItself) {
  QueuePtr queue = makeQueue();
  Probe queued;
  Event done;
  queue->PostTask([&] {
    queue->Delete();
    done.set();
  });
  queue->PostTask(queued.task());
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(test_support::eventually([&] { return queued.destroyed(); }));
  EXPECT_FALSE(*queued.ran);
}

TEST_F(TaskQueueTest, ATimerCompletionAfterTheQueueIsGoneRunsNothing) {
  Probe delayed;
  {
    QueuePtr queue = makeQueue();
    queue->PostDelayedTask(delayed.task(), webrtc::TimeDelta::Millis(1));
  }
  // Let a whole pool's worth of later work pass; none of it may touch the queue.
  QueuePtr witness = makeQueue("witness");
  Event passed;
  witness->PostDelayedTask([&] { passed.set(); }, webrtc::TimeDelta::Millis(20));
  ASSERT_TRUE(passed.wait());
  EXPECT_FALSE(*delayed.ran);
  EXPECT_TRUE(delayed.destroyed());
}

TEST_F(TaskQueueTest, ManyThreadsPostingImmediateAndDelayedTasksLoseNothing) {
  QueuePtr queue = makeQueue();
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::atomic<int> ran{0};
  Event done;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto task = [&] {
          if (++ran == kThreads * kEach) done.set();
        };
        if ((i + t) % 3 == 0) {
          queue->PostDelayedTask(task, webrtc::TimeDelta::Millis(i % 7));
        } else {
          queue->PostTask(task);
        }
      }
    });
  }
  for (auto& poster : posters) poster.join();
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(ran, kThreads * kEach);
}

}  // namespace
}  // namespace vadiz::tasks
