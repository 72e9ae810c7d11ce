#include "foundation/execution/execution_context_manager.h"

#include "test_support/log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace foundation::execution {
namespace {

using test_support::Event;
using test_support::LogCapture;
using test_support::Rendezvous;
using Manager = ExecutionContextManager<DefaultExecutionContextFactory>;

// Runs `count` handlers on `executor` that all have to be running at once to
// get past their meeting point; returns the distinct threads that ran them.
template <typename Executor>
std::set<std::thread::id> runTogether(const Executor& executor, std::size_t count, bool& allMet) {
  Rendezvous meeting(count);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<std::size_t> met{0};
  std::atomic<std::size_t> finished{0};
  Event done;
  for (std::size_t i = 0; i < count; ++i) {
    boost::asio::post(executor, [&] {
      if (meeting.arriveAndWait()) ++met;
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      if (++finished == count) done.set();
    });
  }
  EXPECT_TRUE(done.wait());
  allMet = met == count;
  return threads;
}

TEST(SharedThreadPoolSize, OneFewerThanTheMachineReportsButAtLeastTwo) {
  struct Case {
    unsigned hardwareThreads;
    std::uint64_t poolThreads;
  };
  for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{3, 2}, Case{4, 3}, Case{8, 7}, Case{64, 63}}) {
    EXPECT_EQ(sharedThreadPoolSize(c.hardwareThreads), c.poolThreads) << c.hardwareThreads;
  }
  EXPECT_GE(sharedThreadPoolSize(), 2u);
}

TEST(ExecutionContextManager, SharedPoolRunsItsThreadsInParallelAndNoMore) {
  const std::uint64_t size = sharedThreadPoolSize();
  auto manager = std::make_shared<Manager>(size);
  const auto pool = manager->getSharedThreadPoolContext();
  ASSERT_TRUE(pool);
  EXPECT_TRUE(pool->isStarted());
  EXPECT_EQ(pool->threadCount(), size);
  EXPECT_EQ(manager->getSharedThreadPoolContext(), pool);

  bool allMet = false;
  EXPECT_EQ(runTogether(pool->backend()->executor(), size, allMet).size(), size);
  EXPECT_TRUE(allMet);

  // Many more handlers than threads still see only the pool's own threads.
  std::mutex mutex;
  std::set<std::thread::id> threads;
  std::atomic<int> left{200};
  Event done;
  for (int i = 0; i < 200; ++i) {
    boost::asio::post(pool->backend()->executor(), [&] {
      {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      }
      if (--left == 0) done.set();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_LE(threads.size(), size);
  EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(ExecutionContextManager, FurtherContextsAreRegisteredButNotStarted) {
  auto manager = std::make_shared<Manager>(2);
  const auto pool = manager->createThreadPoolExecutionContext(3);
  const auto single = manager->createSingleThreadExecutionContext();
  EXPECT_FALSE(pool->isStarted());
  EXPECT_FALSE(single->isStarted());
  EXPECT_NE(pool, manager->getSharedThreadPoolContext());

  pool->start();
  single->start();
  bool allMet = false;
  EXPECT_EQ(runTogether(pool->backend()->executor(), 3, allMet).size(), 3u);
  EXPECT_TRUE(allMet);

  // Every handler of a single-thread context runs on its one thread.
  const auto threads = runTogether(single->backend()->executor(), 1, allMet);
  std::set<std::thread::id> seen;
  std::atomic<int> left{50};
  Event done;
  std::mutex mutex;
  for (int i = 0; i < 50; ++i) {
    boost::asio::post(single->backend()->executor(), [&] {
      {
        std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
      }
      if (--left == 0) done.set();
    });
  }
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(seen, threads);
  EXPECT_FALSE(seen.contains(std::this_thread::get_id()));
}

TEST(ExecutionContextManager, StartingAStartedPoolReportsAndGivesAFreshPoolOfTheSameSize) {
  LogCapture log{spdlog::level::trace};
  auto manager = std::make_shared<Manager>(2);
  const auto pool = manager->createThreadPoolExecutionContext(2);
  pool->start();
  const auto firstBackend = pool->backend();
  pool->start();
  EXPECT_NE(log.joined().find("(!m_threadPool.has_value())"), std::string::npos) << log.joined();
  EXPECT_TRUE(pool->isStarted());
  EXPECT_NE(pool->backend(), firstBackend);
  bool allMet = false;
  EXPECT_EQ(runTogether(pool->backend()->executor(), 2, allMet).size(), 2u);
  EXPECT_TRUE(allMet);
}

TEST(ExecutionContextManager, StartingAStartedSingleThreadReportsAndKeepsTheThread) {
  LogCapture log{spdlog::level::trace};
  auto manager = std::make_shared<Manager>(2);
  const auto single = manager->createSingleThreadExecutionContext();
  single->start();
  bool allMet = false;
  const auto before = runTogether(single->backend()->executor(), 1, allMet);
  single->start();
  EXPECT_NE(log.joined().find("(!m_thread.has_value())"), std::string::npos) << log.joined();
  EXPECT_EQ(runTogether(single->backend()->executor(), 1, allMet), before);
}

TEST(ExecutionContextManager, StrandsOfAContextThatIsNotStartedAreRefused) {
  LogCapture log{spdlog::level::trace};
  auto manager = std::make_shared<Manager>(2);
  EXPECT_EQ(manager->createThreadPoolExecutionContext(2)->createStrand(), nullptr);
  EXPECT_EQ(manager->createSingleThreadExecutionContext()->createStrand(), nullptr);
  const std::string reports = log.joined();
  EXPECT_NE(reports.find("(m_threadPool.has_value())"), std::string::npos) << reports;
  EXPECT_NE(reports.find("(m_thread.has_value() && m_thread->joinable())"), std::string::npos) << reports;
}

TEST(ExecutionContextManager, DestructionAbandonsQueuedHandlersAndJoinsTheThreads) {
  auto manager = std::make_shared<Manager>(2);
  const auto single = manager->createSingleThreadExecutionContext();
  single->start();
  const auto executor = single->backend()->executor();
  Event blocking;
  std::atomic<bool> sawStop{false};
  std::atomic<bool> queuedRan{false};
  // The running handler holds the thread until the context is stopped, so the
  // next one is still queued when the manager goes.
  boost::asio::post(executor, [&, executor] {
    blocking.set();
    sawStop = test_support::eventually([&] { return executor.context().stopped(); });
  });
  boost::asio::post(executor, [&] { queuedRan = true; });
  ASSERT_TRUE(blocking.wait());

  const auto strand = single->createStrand();
  manager.reset();  // stops and joins: returns only after the running handler ended
  EXPECT_TRUE(sawStop);
  EXPECT_FALSE(queuedRan);
  EXPECT_FALSE(single->isStarted());

  // A back end that outlives its context is still safe to post to; nothing runs.
  std::atomic<bool> lateRan{false};
  strand->post([&] { lateRan = true; });
  EXPECT_FALSE(lateRan);
}

// Contexts that only record when they are stopped, to watch the manager's order.
struct Journal {
  std::vector<std::string> stops;
};
Journal* theJournal = nullptr;

template <const char* Kind>
class RecordingContext {
public:
  explicit RecordingContext(std::uint64_t = 0) {}
  void start() { m_started = true; }
  void stop() {
    theJournal->stops.push_back(Kind);
    m_started = false;
  }
  bool isStarted() const { return m_started; }

private:
  bool m_started = false;
};

constexpr char kPool[] = "pool";
constexpr char kSingle[] = "single";

struct RecordingFactory {
  using ThreadPoolContext = RecordingContext<kPool>;
  using SingleThreadContext = RecordingContext<kSingle>;
  static std::shared_ptr<ThreadPoolContext> makeThreadPool(std::uint64_t n) {
    return std::make_shared<ThreadPoolContext>(n);
  }
  static std::shared_ptr<SingleThreadContext> makeSingleThread() { return std::make_shared<SingleThreadContext>(); }
};

TEST(ExecutionContextManager, StopsStartedSingleThreadsBeforeThePoolsAndLeavesTheRestAlone) {
  Journal journal;
  theJournal = &journal;
  {
    ExecutionContextManager<RecordingFactory> manager(2);
    manager.createThreadPoolExecutionContext(4)->start();
    manager.createThreadPoolExecutionContext(4);  // never started: not stopped
    manager.createSingleThreadExecutionContext()->start();
    manager.createSingleThreadExecutionContext()->start();
    manager.createSingleThreadExecutionContext();
  }
  theJournal = nullptr;
  EXPECT_EQ(journal.stops, (std::vector<std::string>{"single", "single", "pool", "pool"}));
}

}  // namespace
}  // namespace foundation::execution
