// Cost of reporting a metric event, alone and with reporters on several
// threads contending for the manager's spin locks, and of the statistics
// step's merge and search.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>

#include "vadiz/metrics/metrics_manager.h"

namespace {

using vadiz::metrics::Event;
using vadiz::metrics::EventualMetricConsumer;
using vadiz::metrics::Manager;

// Looks at every event, as the first-media measurement does.
class CountingConsumer : public EventualMetricConsumer {
public:
  void consume(const Event& evt) override { m_count += static_cast<std::uint64_t>(evt.code); }
  void report() override {}

private:
  std::uint64_t m_count = 0;
};

Manager& sharedManager() {
  static Manager* manager = [] {
    auto* created = new Manager;
    created->addMetricConsumer(std::make_unique<CountingConsumer>());
    return created;
  }();
  return *manager;
}

void BM_ReportEvent(benchmark::State& state) {
  Manager& manager = sharedManager();
  if (state.thread_index() == 0) manager.mergePendingEvents();
  const auto value = static_cast<std::uint64_t>(state.thread_index());
  for (auto _ : state) manager.reportEvent(9, value);
  if (state.thread_index() == 0) {
    // Keep the shared manager from growing across runs.
    manager.mergePendingEvents();
    manager.eraseEvents({9});
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReportEvent)->ThreadRange(1, 8)->UseRealTime();

void BM_MergeAndSearch(benchmark::State& state) {
  const auto groups = static_cast<std::uint64_t>(state.range(0));
  constexpr std::array<std::int32_t, 2> kPattern{7, 8};
  for (auto _ : state) {
    state.PauseTiming();
    Manager manager;
    for (std::uint64_t value = 0; value < groups; ++value) {
      manager.reportEvent(7, value);
      for (int frame = 0; frame < 30; ++frame) manager.reportEvent(9, value);
      manager.reportEvent(8, value);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(manager.hasEventSequence(kPattern));
    manager.eraseEvents({9});
  }
}
BENCHMARK(BM_MergeAndSearch)->Arg(1)->Arg(16)->Arg(128);

}  // namespace

BENCHMARK_MAIN();
