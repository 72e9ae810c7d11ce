#include "foundation/execution/scheduler.h"

#include "foundation/execution/execution_context_manager.h"

#include <boost/asio/any_io_executor.hpp>

#include "test_support/log_capture.h"
#include "test_support/test_sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace foundation::execution {
namespace {

using test_support::Event;
using test_support::LogCapture;
using test_support::Rendezvous;
using Manager = ExecutionContextManager<DefaultExecutionContextFactory>;
using PoolContext = boost_impl::ThreadPoolExecutionContext;
using PoolScheduler = Scheduler<PoolContext::StrandBackend>;

class SchedulerTest : public ::testing::Test {
protected:
  std::shared_ptr<PoolScheduler> makeScheduler() {
    return std::make_shared<PoolScheduler>(
        std::make_shared<PoolScheduler::StrandType>(m_manager->getSharedThreadPoolContext()->createStrand()));
  }

  std::shared_ptr<Manager> m_manager = std::make_shared<Manager>(4);
};

TEST_F(SchedulerTest, TasksOfOneStrandRunOneAtATimeInPostingOrder) {
  const auto scheduler = makeScheduler();
  constexpr int kProducers = 4;
  constexpr int kPerProducer = 250;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kProducers);
  std::atomic<int> left{kProducers * kPerProducer};
  Event done;

  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([&, p] {
      for (int i = 0; i < kPerProducer; ++i) {
        scheduler->post(scheduler->makeTask([&, p, i] {
          if (++running != 1) overlapped = true;
          seen[p].push_back(i);  // unguarded on purpose: the strand is the guard
          --running;
          if (--left == 0) done.set();
        }));
      }
    });
  }
  for (auto& t : producers) t.join();
  ASSERT_TRUE(done.wait());
  EXPECT_FALSE(overlapped);
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPerProducer));
    for (int i = 0; i < kPerProducer; ++i) EXPECT_EQ(order[i], i);
  }
}

TEST_F(SchedulerTest, DifferentStrandsRunInParallel) {
  const auto first = makeScheduler();
  const auto second = makeScheduler();
  Rendezvous meeting(2);
  std::atomic<int> met{0};
  Event done;
  std::atomic<int> left{2};
  for (const auto& scheduler : {first, second}) {
    scheduler->post(scheduler->makeTask([&] {
      if (meeting.arriveAndWait()) ++met;
      if (--left == 0) done.set();
    }));
  }
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(met, 2);
}

TEST_F(SchedulerTest, PostFromInsideRunsAfterTheCurrentTaskAndDispatchRunsAtOnce) {
  const auto scheduler = makeScheduler();
  std::vector<std::string> order;  // only touched on the strand
  Event done;
  scheduler->post(scheduler->makeTask([&] {
    scheduler->post(scheduler->makeTask([&] {
      order.push_back("posted");
      done.set();
    }));
    scheduler->dispatch(scheduler->makeTask([&] { order.push_back("dispatched"); }));
    order.push_back("after both calls");
  }));
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(order, (std::vector<std::string>{"dispatched", "after both calls", "posted"}));
}

TEST_F(SchedulerTest, DispatchFromOutsideTheStrandQueuesTheTask) {
  const auto scheduler = makeScheduler();
  Event started;
  Event release;
  std::atomic<bool> ran{false};
  scheduler->post(scheduler->makeTask([&] {
    started.set();
    release.wait();
  }));
  ASSERT_TRUE(started.wait());
  scheduler->dispatch(scheduler->makeTask([&] { ran = true; }));
  EXPECT_FALSE(ran);  // the strand is busy, so it can only have been queued
  release.set();
  EXPECT_TRUE(test_support::eventually([&] { return ran.load(); }));
}

TEST_F(SchedulerTest, ATaskOfAnotherSchedulerIsReportedAndNeverRuns) {
  const auto owner = makeScheduler();
  const auto other = makeScheduler();
  for (const std::string function : {"post", "dispatch"}) {
    LogCapture log{spdlog::level::trace};
    std::atomic<bool> ran{false};
    auto task = owner->makeTask([&] { ran = true; });
    if (function == "post") {
      other->post(std::move(task));
    } else {
      other->dispatch(std::move(task));
    }
    // Prove the strand has moved on: a later task of the same strand ran.
    Event flushed;
    other->post(other->makeTask([&] { flushed.set(); }));
    ASSERT_TRUE(flushed.wait());
    EXPECT_FALSE(ran);
    const std::string reports = log.joined();
    EXPECT_NE(reports.find("\"PostableTask was produced by another scheduler\" (task.schedulerId() == m_schedulerId)"),
              std::string::npos)
        << reports;
    EXPECT_NE(reports.find("in function '" + function + "'"), std::string::npos) << reports;
  }
}

TEST_F(SchedulerTest, ATaskWhoseStrandIsGoneIsDroppedWithoutAReport) {
  LogCapture log{spdlog::level::trace};
  auto scheduler = makeScheduler();
  std::atomic<bool> ran{false};
  auto destroyed = std::make_shared<int>(0);
  std::weak_ptr<int> watch = destroyed;
  auto task = scheduler->makeTask([&, keep = std::move(destroyed)] { ran = true; });
  scheduler.reset();
  std::move(task).post();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(watch.expired());  // the work was destroyed right there
  EXPECT_TRUE(log.lines().empty()) << log.joined();
}

TEST_F(SchedulerTest, SchedulerIdsAreDistinctAndCountUp) {
  const auto a = makeScheduler();
  const auto b = makeScheduler();
  EXPECT_NE(a->schedulerId(), b->schedulerId());
  EXPECT_EQ(b->schedulerId(), a->schedulerId() + 1);
  EXPECT_EQ(a->makeTask([] {}).schedulerId(), a->schedulerId());
}

// A back-end type nobody else uses has its own counter, starting at 1.
TEST(SchedulerIds, TheFirstSchedulerOfATypeHasIdOne) {
  using AnyStrand = boost::asio::strand<boost::asio::any_io_executor>;
  using Backend = boost_impl::BoostExecutionBackend<AnyStrand>;
  boost::asio::thread_pool pool(1);
  auto strand = std::make_shared<Strand<Backend>>(
      std::make_shared<Backend>(AnyStrand(boost::asio::any_io_executor(pool.get_executor())), nullptr));
  EXPECT_EQ(Scheduler<Backend>(strand).schedulerId(), 1u);
  EXPECT_EQ(Scheduler<Backend>(strand).schedulerId(), 2u);
}

TEST_F(SchedulerTest, TasksMadeDirectlyOnABackEndRunThereWithoutAnId) {
  const auto context = m_manager->getSharedThreadPoolContext();
  Event plain;
  auto task = context->backend()->makeTask([&] { plain.set(); });
  EXPECT_EQ(task.schedulerId(), 0u);
  std::move(task).post();
  EXPECT_TRUE(plain.wait());

  const auto strand = context->createStrand();
  Event onStrand;
  strand->makeTask([&] { onStrand.set(); }).dispatch();
  EXPECT_TRUE(onStrand.wait());
}

TEST_F(SchedulerTest, WhatATaskThrowsIsDroppedAndTheStrandGoesOn) {
  LogCapture log{spdlog::level::trace};
  const auto scheduler = makeScheduler();
  Event next;
  scheduler->post(scheduler->makeTask([] { throw std::runtime_error("boom"); }));
  scheduler->post(scheduler->makeTask([] { throw 42; }));
  scheduler->post(scheduler->makeTask([&] { next.set(); }));
  EXPECT_TRUE(next.wait());
  EXPECT_TRUE(log.lines().empty()) << log.joined();
}

}  // namespace
}  // namespace foundation::execution
