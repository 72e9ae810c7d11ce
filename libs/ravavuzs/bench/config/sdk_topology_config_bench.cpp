// Reading the transport configuration: the built-in default document (what
// the topology-based configuration cache reads whenever it holds no server
// configuration), a bare RapidJSON parse of the same text for the ratio, and
// writing the record back as its cache file would.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "vadiz/config/marked_sdk_topology_config_set.h"
#include "vadiz/config/sdk_topology_config.h"
#include "vadiz/meta/compact_json.h"

namespace {

void BM_ReadBuiltInDefault(benchmark::State& state) {
    for (auto _ : state) {
        auto config = vadiz::builtInSDKTopologyConfig();
        benchmark::DoNotOptimize(config);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(vadiz::kBuiltInSDKTopologyConfigText.size()));
}
BENCHMARK(BM_ReadBuiltInDefault);

void BM_ParseBuiltInDefaultRapidJson(benchmark::State& state) {
    const std::string text(vadiz::kBuiltInSDKTopologyConfigText);
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseBuiltInDefaultRapidJson);

void BM_WriteMarkedDefault(benchmark::State& state) {
    vadiz::MarkedSDKTopologyConfig marked{vadiz::builtInSDKTopologyConfig(),
                                          std::string(vadiz::kBuiltInSDKTopologyConfigMarker)};
    for (auto _ : state) {
        auto text = vadiz::meta::toCompactJson(marked);
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteMarkedDefault);

}  // namespace

BENCHMARK_MAIN();
