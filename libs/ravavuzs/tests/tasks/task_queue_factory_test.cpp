#include "vadiz/tasks/task_queue_factory.h"

#include "vadiz/tasks/shared_proxy_factory.h"
#include "vadiz/tasks/task_queue_factory_wrapper.h"
#include "vadiz/tasks/token_object.h"
#include "vadiz/webrtc_audio_device_factory.h"

#include "../common/log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vadiz::tasks {
namespace {

using test_support::Event;
using test::LogCapture;
using QueuePtr = std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter>;
using Priority = webrtc::TaskQueueFactory::Priority;

// The thread that runs a task posted to `queue`.
std::thread::id threadOf(webrtc::TaskQueueBase& queue) {
  std::thread::id id;
  Event done;
  queue.PostTask([&] {
    id = std::this_thread::get_id();
    done.set();
  });
  EXPECT_TRUE(done.wait());
  return id;
}

// Whether one task on each queue can be running at the same moment.
bool runTogether(const std::vector<webrtc::TaskQueueBase*>& queues) {
  test_support::Rendezvous meeting(queues.size());
  std::atomic<std::size_t> met{0};
  std::atomic<std::size_t> left{queues.size()};
  Event done;
  for (auto* queue : queues) {
    queue->PostTask([&] {
      if (meeting.arriveAndWait(std::chrono::seconds(5))) ++met;
      if (--left == 0) done.set();
    });
  }
  EXPECT_TRUE(done.wait());
  return met == queues.size();
}

class TaskQueueFactoryTest : public ::testing::Test {
protected:
  std::shared_ptr<ExecutionContextManager> m_manager = std::make_shared<ExecutionContextManager>(2);
};

TEST_F(TaskQueueFactoryTest, SharedPoolQueuesAreStrandsOfThePoolWhateverThePriority) {
  auto factory = createTaskQueueFactoryOnTopOfSharedThreadPool(m_manager);
  ASSERT_TRUE(factory);
  std::vector<QueuePtr> queues;
  for (const Priority priority : {Priority::LOW, Priority::NORMAL, Priority::HIGH}) {
    queues.push_back(factory->CreateTaskQueue("q", priority));
    ASSERT_TRUE(queues.back());
    Event done;
    bool current = false;
    queues.back()->PostTask([&] {
      current = queues.back()->IsCurrent();
      done.set();
    });
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(current);
  }
  // Two threads in the shared pool: two queues run at once, whatever their priority.
  EXPECT_TRUE(runTogether({queues[0].get(), queues[2].get()}));
  EXPECT_NE(threadOf(*queues[0]), std::this_thread::get_id());
}

TEST_F(TaskQueueFactoryTest, ADedicatedThreadRunsEveryQueueOfItsFactoryOnOneThread) {
  WebRTCAudioDeviceFactory audioDevices(m_manager);
  auto first = audioDevices.createTaskQueueFactory();
  auto second = audioDevices.createTaskQueueFactory();
  ASSERT_TRUE(first && second);
  QueuePtr a = first->CreateTaskQueue("adm-a", Priority::HIGH);
  QueuePtr b = first->CreateTaskQueue("adm-b", Priority::HIGH);
  QueuePtr c = second->CreateTaskQueue("adm-c", Priority::HIGH);
  const auto thread = threadOf(*a);
  EXPECT_EQ(threadOf(*b), thread);
  EXPECT_NE(threadOf(*c), thread);  // each audio device module gets a thread of its own
  auto shared = createTaskQueueFactoryOnTopOfSharedThreadPool(m_manager);
  QueuePtr pooled = shared->CreateTaskQueue("pooled", Priority::NORMAL);
  EXPECT_NE(threadOf(*pooled), thread);
}

TEST_F(TaskQueueFactoryTest, ADedicatedPoolRunsItsOwnThreads) {
  auto factory = createTaskQueueFactoryOnTopOfDedicatedThreadPool(m_manager, 3);
  ASSERT_TRUE(factory);
  std::vector<QueuePtr> queues;
  for (int i = 0; i < 3; ++i) queues.push_back(factory->CreateTaskQueue("pool", Priority::NORMAL));
  EXPECT_TRUE(runTogether({queues[0].get(), queues[1].get(), queues[2].get()}));
}

TEST_F(TaskQueueFactoryTest, AMissingManagerIsReportedAndGivesNoFactory) {
  LogCapture log;
  EXPECT_EQ(createTaskQueueFactoryOnTopOfSharedThreadPool(nullptr), nullptr);
  EXPECT_EQ(createTaskQueueFactoryOnTopOfDedicatedThreadPool(nullptr, 2), nullptr);
  EXPECT_EQ(createTaskQueueFactoryOnTopOfDedicatedThread(nullptr), nullptr);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 3u) << log.joined();
  for (const auto& line : lines) EXPECT_NE(line.find("(executionContextManager)"), std::string::npos) << line;
}

TEST_F(TaskQueueFactoryTest, AContextThatIsNotStartedIsReportedAndGivesNoQueues) {
  LogCapture log;
  TaskQueueFactory<SingleThreadExecutionContext> factory(m_manager->createSingleThreadExecutionContext());
  EXPECT_EQ(factory.CreateTaskQueue("never", Priority::NORMAL), nullptr);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << log.joined();
  for (const auto& line : lines) EXPECT_NE(line.find("(m_executionContext->isStarted())"), std::string::npos) << line;
}

TEST_F(TaskQueueFactoryTest, ASharedProxyForwardsAndReleasesOnlyItsShare) {
  std::shared_ptr<webrtc::TaskQueueFactory> shared = createTaskQueueFactoryOnTopOfSharedThreadPool(m_manager);
  auto proxy = createSharedProxyFactory(shared);
  EXPECT_EQ(shared.use_count(), 2);
  QueuePtr queue = proxy->CreateTaskQueue("via proxy", Priority::LOW);
  ASSERT_TRUE(queue);
  proxy.reset();
  EXPECT_EQ(shared.use_count(), 1);
  // Queues outlive the proxy, and the shared factory keeps working.
  EXPECT_NE(threadOf(*queue), std::thread::id());
  QueuePtr another = shared->CreateTaskQueue("direct", Priority::LOW);
  EXPECT_NE(threadOf(*another), std::thread::id());
}

TEST(TokenObject, ReplacingTheTokenExpiresEveryEarlierCopy) {
  auto token = std::make_shared<impl::TokenObject>();
  const std::weak_ptr<impl::TokenObject> first = token;
  token = std::make_shared<impl::TokenObject>();
  const std::weak_ptr<impl::TokenObject> second = token;
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(second.expired());
}

}  // namespace
}  // namespace vadiz::tasks
