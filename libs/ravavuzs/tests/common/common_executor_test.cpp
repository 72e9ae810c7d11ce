#include "vadiz/common_executor.h"

#include "vadiz/common/task_executor.h"
#include "vadiz/impl_base.h"
#include "vadiz/tasks/task_queue.h"

#include "log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vadiz {
namespace {

using common::TaskExecutor;
using common::TaskThread;
using test_support::Event;
using test::LogCapture;

bool isWorking(webrtc::TaskQueueBase* queue) {
  return dynamic_cast<tasks::TaskQueue<tasks::ThreadPoolExecutionContext>*>(queue)->isWorking();
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Owner : ImplBase {};

// The process-wide executor's whole life, as start-up and shutdown drive it.
TEST(CommonExecutor, LifeFromStartUpToShutdown) {
  {
    LogCapture log;
    createCommonExecutor(nullptr);
    EXPECT_TRUE(contains(log.joined(), "\"bad execution context manager\" (executionContextManager != nullptr)"))
        << log.joined();
    // Asked for before it exists: reported, and what comes back drops work.
    TaskExecutor& early = TaskExecutor::getInstanceRef();
    EXPECT_TRUE(contains(log.joined(),
                         "\"common task executor is requested, but not yet created\" "
                         "(theInstance != nullptr)"))
        << log.joined();
    std::atomic<bool> ran{false};
    early.post(TaskThread::INTERNAL, [&] { ran = true; });
    EXPECT_FALSE(ran);
  }

  auto manager = std::make_shared<tasks::ExecutionContextManager>(foundation::execution::sharedThreadPoolSize());
  createCommonExecutor(manager);
  TaskExecutor& executor = TaskExecutor::getInstanceRef();
  {
    LogCapture log;
    createCommonExecutor(manager);
    EXPECT_TRUE(contains(log.joined(), "\"common task executor is already created\" (theInstance == nullptr)"))
        << log.joined();
    EXPECT_EQ(&TaskExecutor::getInstanceRef(), &executor);  // references handed out stay valid
  }

  // In use: both queues run.
  for (const TaskThread thread : {TaskThread::INTERNAL, TaskThread::EXTERNAL}) {
    Event done;
    executor.execute(thread, [&] { done.set(); });
    ASSERT_TRUE(done.wait());
  }

  // Shutdown while a task runs on each queue and more wait behind them. Each
  // running task holds its queue until that queue has been stopped, and the
  // internal one notes whether the external queue was stopped before it.
  Event internalRunning;
  Event externalRunning;
  std::atomic<bool> externalStoppedFirst{false};
  executor.post(TaskThread::EXTERNAL, [&] {
    externalRunning.set();
    test_support::eventually([&] { return !isWorking(executor.getExternalQueue()); });
  });
  executor.post(TaskThread::INTERNAL, [&] {
    internalRunning.set();
    test_support::eventually([&] { return !isWorking(executor.getInternalQueue()); });
    externalStoppedFirst = !isWorking(executor.getExternalQueue());
  });
  std::atomic<int> queuedRan{0};
  executor.post(TaskThread::INTERNAL, [&] { ++queuedRan; });
  executor.post(TaskThread::EXTERNAL, [&] { ++queuedRan; });
  executor.post(
      TaskThread::INTERNAL, [&] { ++queuedRan; }, std::chrono::seconds(1));
  ASSERT_TRUE(internalRunning.wait());
  ASSERT_TRUE(externalRunning.wait());

  closeCommonExecutor();
  EXPECT_TRUE(externalStoppedFirst);
  EXPECT_EQ(queuedRan, 0);
  EXPECT_TRUE(executor.getInternalExecutor().closed());
  EXPECT_TRUE(executor.getExternalExecutor().closed());

  // After shutdown: posts run nothing, continuations never run, immediate
  // work still runs on the caller's thread.
  std::atomic<bool> late{false};
  executor.post(TaskThread::INTERNAL, [&] { late = true; });
  executor.post(TaskThread::EXTERNAL, [&] { late = true; });
  executor.post(
      TaskThread::EXTERNAL, [&] { late = true; }, std::chrono::seconds(0));
  auto owner = std::make_shared<Owner>();
  boost::promise<int> promise;
  boost::future<int> future = promise.get_future();
  boost::future<void> continuation =
      executor.then(future, TaskThread::INTERNAL,
                    std_utils::SafeHandler<ImplBase, boost::future<int>>(std::shared_ptr<ImplBase>(owner),
                                                                         [&](boost::future<int>) { late = true; }));
  promise.set_value(3);
  EXPECT_FALSE(late);
  EXPECT_FALSE(continuation.is_ready());

  bool immediate = false;
  executor.execute(TaskThread::IMMEDIATE, [&] { immediate = true; });
  EXPECT_TRUE(immediate);

  // The manager goes last, stopping and joining every context.
  manager.reset();
  EXPECT_EQ(queuedRan, 0);
}

}  // namespace
}  // namespace vadiz
