// Throughput of call events from dispatch to the subscriber's callback.

#include "vadiz/events/call_event_dispatcher.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "../../tests/events/event_test_support.h"

namespace vadiz {
namespace {

using common::TaskThread;

struct Owner : ImplBase {};

constexpr std::int64_t kBatch = 1000;

// One subscription on a queue: each iteration raises a batch of events and
// waits until the callback has seen all of them.
void BM_DispatchToQueuedSubscriber(benchmark::State& state, TaskThread thread) {
  spdlog::set_level(spdlog::level::info);
  auto executor = test::makeTestExecutor();
  auto owner = std::make_shared<Owner>();
  EventDispatcher dispatcher(owner, *executor);

  std::atomic<std::int64_t> delivered{0};
  dispatcher.subscribe<events::ParticipantNetworkStatus>(thread, [&](const events::ParticipantNetworkStatus&) {
    delivered.fetch_add(1, std::memory_order_release);
    delivered.notify_one();
  });

  std::int64_t raised = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kBatch; ++i) {
      auto event = std::make_shared<events::ParticipantNetworkStatus>();
      event->rttMs = static_cast<float>(i);
      dispatcher.dispatch(std::move(event));
    }
    raised += kBatch;
    for (auto seen = delivered.load(std::memory_order_acquire); seen < raised;
         seen = delivered.load(std::memory_order_acquire)) {
      delivered.wait(seen, std::memory_order_acquire);
    }
  }
  state.SetItemsProcessed(raised);
}

BENCHMARK_CAPTURE(BM_DispatchToQueuedSubscriber, internal, TaskThread::INTERNAL)->UseRealTime();
BENCHMARK_CAPTURE(BM_DispatchToQueuedSubscriber, immediate, TaskThread::IMMEDIATE)->UseRealTime();

// What raising costs when nobody listens.
void BM_DispatchWithoutSubscribers(benchmark::State& state) {
  auto executor = test::makeTestExecutor();
  auto owner = std::make_shared<Owner>();
  EventDispatcher dispatcher(owner, *executor);
  for (auto _ : state) {
    dispatcher.dispatch(std::make_shared<events::ParticipantNetworkStatus>());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DispatchWithoutSubscribers);

}  // namespace
}  // namespace vadiz

BENCHMARK_MAIN();
