// Cost of the incoming path (parse and check, read a record) and the outgoing
// one (write a record compactly). Absent and ill-typed optionals are the
// common case in received messages, so they have a run of their own.

#include <benchmark/benchmark.h>

#include <string>

#include "../tests/test_records.h"
#include "vadiz/meta/compact_json.h"
#include "vadiz/meta/json_body.h"

namespace vadiz::meta::testing {
namespace {

const std::string kDocument =
    R"({"text":"hello","big":9223372036854775807,"medium":-2,"unsignedMedium":4,"tiny":3,"flag":true,)"
    R"("ratio":0.25,"color":"GREEN","names":["a","b","c"],"state":{"hand":"1","mic":"0"},)"
    R"("byColor":{"RED":["GREEN"]},"inner":{"id":7,"label":"seven"},)"
    R"("inners":[{"id":1},{"id":2,"label":"two"},{"id":3}],"maybeText":"x","maybeCodes":{"a":1}})";

void readRecord(benchmark::State& state) {
  for (auto _ : state) {
    JsonTextReader reader(kDocument);
    Everything record;
    loadJson(reader.archive(), record);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocument.size()));
}
BENCHMARK(readRecord);

// Only the required keys are present: every optional is looked up and found
// missing (and one is of the wrong type).
const std::string kSparseDocument =
    R"({"text":"hello","big":1,"medium":2,"unsignedMedium":3,"tiny":4,"flag":false,"ratio":1,"color":"RED",)"
    R"("names":[],"state":{},"byColor":{},"inner":{"id":7},"inners":[],"maybeFlag":"yes"})";

void readSparseRecord(benchmark::State& state) {
  for (auto _ : state) {
    JsonTextReader reader(kSparseDocument);
    Everything record;
    loadJson(reader.archive(), record);
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSparseDocument.size()));
}
BENCHMARK(readSparseRecord);

void parseBody(benchmark::State& state) {
  for (auto _ : state) {
    JsonBody body(kDocument);
    benchmark::DoNotOptimize(body.document().IsObject());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocument.size()));
}
BENCHMARK(parseBody);

void checkText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(checkJsonText(kDocument));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDocument.size()));
}
BENCHMARK(checkText);

void writeRecord(benchmark::State& state) {
  JsonTextReader reader(kDocument);
  Everything record;
  loadJson(reader.archive(), record);
  for (auto _ : state) benchmark::DoNotOptimize(toCompactJson(record));
}
BENCHMARK(writeRecord);

}  // namespace
}  // namespace vadiz::meta::testing

BENCHMARK_MAIN();
