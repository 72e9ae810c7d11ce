// Per-frame and per-lookup costs of the value types: hashing keys into the
// participant and sink maps, reading stream tokens, and converting one 10 ms
// playback block.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common_audio/resampler/push_resampler.h"
#include "vadiz/stream_key.h"

namespace {

void BM_HashVideoStreamKeyInternal(benchmark::State& state) {
    const vadiz::VideoStreamKeyCommon key(vadiz::VideoStreamKeyInternal(
        vadiz::VideoSourceType::CAMERA, {42, vadiz::ParticipantType::USER, 3}));
    for (auto _ : state) benchmark::DoNotOptimize(std::hash<vadiz::VideoStreamKeyCommon>{}(key));
}
BENCHMARK(BM_HashVideoStreamKeyInternal);

void BM_HashOrbonetTextKey(benchmark::State& state) {
    const vadiz::ParticipantKeyCommon key(vadiz::ParticipantKeyOrbo{vadiz::OrboUserId(std::string(64, 'x')), 1});
    for (auto _ : state) benchmark::DoNotOptimize(std::hash<vadiz::ParticipantKeyCommon>{}(key));
}
BENCHMARK(BM_HashOrbonetTextKey);

void BM_ParseStreamToken(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vadiz::parseVideoStreamKeyInternal("u1234567:d3:sMOVIE:m987654"));
}
BENCHMARK(BM_ParseStreamToken);

void BM_Resample10ms(benchmark::State& state) {
    const int src = static_cast<int>(state.range(0));
    const int dst = static_cast<int>(state.range(1));
    webrtc::PushResampler<std::int16_t> resampler;
    resampler.InitializeIfNeeded(src, dst, 2);
    std::vector<std::int16_t> in(static_cast<std::size_t>(src / 100) * 2);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * i));
    std::vector<std::int16_t> out(static_cast<std::size_t>(dst / 100 + 2) * 2);
    for (auto _ : state) benchmark::DoNotOptimize(resampler.Resample(in.data(), in.size(), out.data(), out.size()));
}
BENCHMARK(BM_Resample10ms)->Args({48000, 16000})->Args({44100, 48000})->Args({16000, 48000});

}  // namespace

BENCHMARK_MAIN();
