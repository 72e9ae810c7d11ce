// Cost of a log line: one nobody wants, one that reaches a sink, and the
// same with four threads logging at once through the one lock.

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>

#include "rtc_base/logging.h"

namespace {

// Counts lines; keeps nothing.
class CountingSink : public rtc::LogSink {
public:
  using rtc::LogSink::OnLogMessage;
  void OnLogMessage(const std::string& message) override { bytes.fetch_add(message.size(), std::memory_order_relaxed); }
  std::atomic<size_t> bytes{0};
};

CountingSink gSink;

void BM_LineNobodyWants(benchmark::State& state) {
  rtc::LogMessage::LogToDebug(rtc::LS_NONE);
  int value = 0;
  for (auto _ : state) {
    RTC_LOG(LS_INFO) << "frame " << ++value << " dropped";
  }
  benchmark::DoNotOptimize(value);
}
BENCHMARK(BM_LineNobodyWants);

void BM_LineToOneSink(benchmark::State& state) {
  if (state.thread_index() == 0) {
    rtc::LogMessage::LogToDebug(rtc::LS_NONE);
    rtc::LogMessage::AddLogToStream(&gSink, rtc::LS_INFO);
  }
  int value = 0;
  for (auto _ : state) {
    RTC_LOG(LS_INFO) << "frame " << ++value << " dropped";
  }
  if (state.thread_index() == 0) rtc::LogMessage::RemoveLogToStream(&gSink);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineToOneSink);
BENCHMARK(BM_LineToOneSink)->Threads(4);

}  // namespace

BENCHMARK_MAIN();
