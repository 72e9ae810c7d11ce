// Screen frames per second through the screen-share encoder stage: 1920x1080
// text pages, scrolling, VP9 screen content, each frame waited for until
// its image reaches the sink.

#include <benchmark/benchmark.h>

#include <vector>

#include "screencast/screencast_test_support.h"

namespace {

void encodeScreen(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  screencast_test::Harness harness;
  harness.setBitrate(3'000'000);
  // Distinct pages, cycled, so every frame has something new.
  std::vector<rtc::scoped_refptr<webrtc::I420Buffer>> pages;
  for (int i = 0; i < 10; ++i) pages.push_back(screencast_test::textScreen(width, height, i));

  std::size_t index = 0;
  for (auto _ : state) {
    harness.deliver(pages[index++ % pages.size()]);
    if (!harness.waitSettled()) {
      state.SkipWithError("the encoder stalled");
      break;
    }
  }
  harness.stop();
  const auto& images = harness.recorder.images;
  std::size_t bytes = 0;
  for (const auto& image : images) bytes += image.image.size();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(index), benchmark::Counter::kIsRate);
  state.counters["bytes_per_frame"] =
      benchmark::Counter(images.empty() ? 0.0 : static_cast<double>(bytes) / static_cast<double>(images.size()));
}

BENCHMARK(encodeScreen)->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
