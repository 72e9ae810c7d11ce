#include "vadiz/common/task_executor.h"

#include "vadiz/impl_base.h"
#include "vadiz/tasks/task_queue_factory.h"

#include "log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vadiz::common {
namespace {

using namespace std::chrono_literals;
using test_support::Event;
using test::LogCapture;

// A task whose destruction is visible: tells whether it ran and whether it
// was given up already.
struct Probe {
  std::shared_ptr<std::atomic<bool>> ran = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  TaskExecutor::Task task() {
    return [ran = ran, keep = alive] { *ran = true; };
  }
  bool destroyed() const { return alive.use_count() == 1; }
};

// Queues that only write down what the executor hands them: the boundary
// between the executor and the media stack's queues.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<webrtc::TimeDelta> delays;
  std::vector<bool> highPrecision;
  void add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
};

class RecordingQueue final : public webrtc::TaskQueueBase {
public:
  RecordingQueue(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}
  void Delete() override { m_journal.add("Delete " + m_name); }

protected:
  void PostTaskImpl(absl::AnyInvocable<void() &&>, const PostTaskTraits&, const webrtc::Location&) override {
    m_journal.add("PostTask " + m_name);
  }
  void PostDelayedTaskImpl(absl::AnyInvocable<void() &&>, webrtc::TimeDelta delay, const PostDelayedTaskTraits& traits,
                           const webrtc::Location&) override {
    m_journal.add("PostDelayedTask " + m_name);
    m_journal.delays.push_back(delay);
    m_journal.highPrecision.push_back(traits.high_precision);
  }

private:
  std::string m_name;
  Journal& m_journal;
};

class RecordingFactory final : public webrtc::TaskQueueFactory {
public:
  explicit RecordingFactory(Journal& journal) : m_journal(journal) {}
  std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter> CreateTaskQueue(absl::string_view name,
                                                                                   Priority priority) const override {
    m_journal.add("Create " + std::string(name) + (priority == Priority::HIGH ? " HIGH" : " other"));
    return std::unique_ptr<webrtc::TaskQueueBase, webrtc::TaskQueueDeleter>(
        new RecordingQueue(std::string(name), m_journal));
  }

private:
  Journal& m_journal;
};

TEST(TaskExecutorQueues, TwoHighPriorityQueuesMadeInternalFirstAndDeletedInternalFirst) {
  Journal journal;
  {
    TaskExecutor executor(std::make_shared<RecordingFactory>(journal));
    executor.post(TaskThread::INTERNAL, [] {});
    executor.post(TaskThread::EXTERNAL, [] {});
  }
  EXPECT_EQ(journal.events,
            (std::vector<std::string>{"Create internalTaskExecutorQueue HIGH", "Create externalTaskExecutorQueue HIGH",
                                      "PostTask internalTaskExecutorQueue", "PostTask externalTaskExecutorQueue",
                                      "Delete internalTaskExecutorQueue", "Delete externalTaskExecutorQueue"}));
}

TEST(TaskExecutorQueues, DelaysAreCutToWholeSeconds) {
  struct Case {
    std::chrono::microseconds delay;
    int64_t handedOverUs;
  };
  const Case cases[] = {
      {2'900'000us, 2'000'000}, {1'500'000us, 1'000'000}, {400'000us, 0}, {0us, 0}, {60s, 60'000'000}, {999'999us, 0}};
  Journal journal;
  TaskExecutor executor(std::make_shared<RecordingFactory>(journal));
  for (const Case& c : cases)
    executor.post(
        TaskThread::EXTERNAL, [] {}, c.delay);
  ASSERT_EQ(journal.delays.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(journal.delays[i].us(), cases[i].handedOverUs) << cases[i].delay.count();
    EXPECT_FALSE(journal.highPrecision[i]);
  }
}

TEST(TaskExecutorQueues, ImmediateCannotBePostedAndUnknownThreadsAreDroppedSilently) {
  Journal journal;
  TaskExecutor executor(std::make_shared<RecordingFactory>(journal));
  for (const bool delayed : {false, true}) {
    LogCapture log;
    Probe probe;
    if (delayed) {
      executor.post(TaskThread::IMMEDIATE, probe.task(), 1s);
    } else {
      executor.post(TaskThread::IMMEDIATE, probe.task());
    }
    EXPECT_FALSE(*probe.ran);
    EXPECT_TRUE(probe.destroyed());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << log.joined();
    EXPECT_NE(lines[0].find("critical: Assertion failed (false)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("in function 'post'"), std::string::npos) << lines[0];
  }
  LogCapture log;
  Probe probe;
  executor.post(static_cast<TaskThread>(3), probe.task());
  executor.execute(static_cast<TaskThread>(3), probe.task());
  EXPECT_FALSE(*probe.ran);
  EXPECT_TRUE(probe.destroyed());
  EXPECT_TRUE(log.lines().empty()) << log.joined();
  EXPECT_EQ(journal.events.size(), 2u);  // only the two creations: nothing was posted
}

TEST(TaskExecutorQueues, WithoutAFactoryEverythingIsDropped) {
  TaskExecutor executor(nullptr);
  EXPECT_EQ(executor.getInternalQueue(), nullptr);
  Probe probe;
  executor.post(TaskThread::INTERNAL, probe.task());
  executor.post(TaskThread::EXTERNAL, probe.task(), 1s);
  EXPECT_TRUE(probe.destroyed());
  EXPECT_FALSE(*probe.ran);
}

TEST(TaskThreadText, NamesTheThreeQueuesAndReportsAnythingElse) {
  EXPECT_EQ(toString(TaskThread::IMMEDIATE), "immediate");
  EXPECT_EQ(toString(TaskThread::INTERNAL), "internal");
  EXPECT_EQ(toString(TaskThread::EXTERNAL), "external");
  LogCapture log;
  EXPECT_EQ(toString(static_cast<TaskThread>(5)), "");
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("(false)"), std::string::npos);
  EXPECT_NE(lines[0].find("in function 'toString'"), std::string::npos) << lines[0];
}

// Over the real shared pool.
class TaskExecutorTest : public ::testing::Test {
protected:
  std::shared_ptr<tasks::ExecutionContextManager> m_manager = std::make_shared<tasks::ExecutionContextManager>(2);
  std::unique_ptr<TaskExecutor> m_executor =
      std::make_unique<TaskExecutor>(tasks::createTaskQueueFactoryOnTopOfSharedThreadPool(m_manager));

  void TearDown() override { m_executor.reset(); }

  // Waits until everything posted to `thread` so far has run.
  void drain(TaskThread thread) {
    Event done;
    m_executor->post(thread, [&] { done.set(); });
    ASSERT_TRUE(done.wait());
  }
};

TEST_F(TaskExecutorTest, PostsToOneQueueRunInOrderOnThatQueue) {
  std::vector<int> order;  // guarded by the internal queue
  std::atomic<bool> wrongQueue{false};
  for (int i = 0; i < 100; ++i) {
    m_executor->post(TaskThread::INTERNAL, [&, i] {
      if (!m_executor->getInternalQueue()->IsCurrent() || m_executor->getExternalQueue()->IsCurrent()) {
        wrongQueue = true;
      }
      order.push_back(i);
    });
  }
  drain(TaskThread::INTERNAL);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_FALSE(wrongQueue);

  bool externalIsCurrent = false;
  bool internalIsCurrent = true;
  Event done;
  m_executor->execute(TaskThread::EXTERNAL, [&] {
    externalIsCurrent = m_executor->getExternalQueue()->IsCurrent();
    internalIsCurrent = m_executor->getInternalQueue()->IsCurrent();
    done.set();
  });
  ASSERT_TRUE(done.wait());
  EXPECT_TRUE(externalIsCurrent);
  EXPECT_FALSE(internalIsCurrent);
}

TEST_F(TaskExecutorTest, TheInternalAndExternalQueuesRunConcurrently) {
  test_support::Rendezvous meeting(2);
  std::atomic<int> met{0};
  std::atomic<int> left{2};
  Event done;
  for (const TaskThread thread : {TaskThread::INTERNAL, TaskThread::EXTERNAL}) {
    m_executor->post(thread, [&] {
      if (meeting.arriveAndWait()) ++met;
      if (--left == 0) done.set();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(met, 2);
}

TEST_F(TaskExecutorTest, ImmediateRunsOnTheCallingThreadBeforeExecuteReturns) {
  Probe probe;
  std::thread::id ranOn;
  m_executor->execute(TaskThread::IMMEDIATE, [&ranOn, inner = probe.task()]() mutable {
    ranOn = std::this_thread::get_id();
    inner();
  });
  EXPECT_TRUE(*probe.ran);
  EXPECT_TRUE(probe.destroyed());
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // What an immediate task throws reaches the caller.
  EXPECT_THROW(m_executor->execute(TaskThread::IMMEDIATE, [] { throw std::runtime_error("to the caller"); }),
               std::runtime_error);
  EXPECT_THROW(m_executor->execute(TaskThread::IMMEDIATE, TaskExecutor::Task()), std::bad_function_call);
}

TEST_F(TaskExecutorTest, AThrowingTaskIsLoggedAndItsQueueGoesOn) {
  LogCapture log;
  m_executor->post(TaskThread::INTERNAL, [] { throw std::runtime_error("handler failed"); });
  m_executor->post(TaskThread::INTERNAL, TaskExecutor::Task());  // empty: bad_function_call
  drain(TaskThread::INTERNAL);
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 2u) << log.joined();
  EXPECT_EQ(lines[0], "error: TaskQueue: the task raised an exception: handler failed");
  EXPECT_EQ(lines[1].rfind("error: TaskQueue: the task raised an exception: ", 0), 0u) << lines[1];
}

TEST_F(TaskExecutorTest, DelayedPostsFireOnTheirQueueAfterTheWholeSeconds) {
  const auto posted = std::chrono::system_clock::now();
  Event done;
  std::chrono::system_clock::time_point ran;
  bool onInternal = false;
  m_executor->post(
      TaskThread::INTERNAL,
      [&] {
        ran = std::chrono::system_clock::now();
        onInternal = m_executor->getInternalQueue()->IsCurrent();
        done.set();
      },
      1'400ms);
  ASSERT_TRUE(done.wait());
  EXPECT_GE(ran - posted, 1s);
  EXPECT_TRUE(onInternal);
}

struct Owner : ImplBase {};

TEST_F(TaskExecutorTest, ContinuationsRunOnTheChosenQueueAndOnlyWhileTheOwnerLives) {
  auto owner = std::make_shared<Owner>();
  std::shared_ptr<ImplBase> base = owner;

  boost::promise<int> promise;
  boost::future<int> future = promise.get_future();
  std::atomic<int> value{0};
  std::atomic<bool> onInternal{false};
  Event done;
  boost::future<void> continuation =
      m_executor->then(future, TaskThread::INTERNAL,
                       std_utils::SafeHandler<ImplBase, boost::future<int>>(base, [&](boost::future<int> ready) {
                         value = ready.get();
                         onInternal = m_executor->getInternalQueue()->IsCurrent();
                         done.set();
                       }));
  promise.set_value(42);
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(value, 42);
  EXPECT_TRUE(onInternal);
  continuation.wait();

  // The owner is gone by the time the future completes: the handler stays quiet.
  boost::promise<int> second;
  boost::future<int> secondFuture = second.get_future();
  std::atomic<bool> called{false};
  boost::future<void> quiet = m_executor->then(
      secondFuture, TaskThread::INTERNAL,
      std_utils::SafeHandler<ImplBase, boost::future<int>>(base, [&](boost::future<int>) { called = true; }));
  base.reset();
  owner.reset();
  second.set_value(1);
  quiet.wait();
  EXPECT_FALSE(called);
}

TEST_F(TaskExecutorTest, AClosedAdaptorDropsContinuationsAndCannotBeDrivenFromOutside) {
  auto& adaptor = m_executor->getExternalExecutor();
  EXPECT_FALSE(adaptor.closed());
  {
    LogCapture log;
    EXPECT_FALSE(adaptor.try_executing_one());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"webrtc::TaskQueueBase runs on its own\" (false)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("in function 'try_executing_one'"), std::string::npos) << lines[0];
  }
  adaptor.close();
  EXPECT_TRUE(adaptor.closed());

  auto owner = std::make_shared<Owner>();
  boost::promise<int> promise;
  boost::future<int> future = promise.get_future();
  std::atomic<bool> called{false};
  boost::future<void> continuation =
      m_executor->then(future, TaskThread::EXTERNAL,
                       std_utils::SafeHandler<ImplBase, boost::future<int>>(
                           std::shared_ptr<ImplBase>(owner), [&](boost::future<int>) { called = true; }));
  // Boost submits the continuation inside set_value; the closed adaptor gives
  // it up there, so nothing is left that could ever run it.
  promise.set_value(1);
  EXPECT_FALSE(called);
  EXPECT_FALSE(continuation.is_ready());

  Probe probe;
  m_executor->post(TaskThread::EXTERNAL, probe.task());
  EXPECT_TRUE(probe.destroyed());
  EXPECT_FALSE(*probe.ran);
}

}  // namespace
}  // namespace vadiz::common
