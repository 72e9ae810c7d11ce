// Reading binary messages as the data channel delivers them: the body parse
// plus the registry's reader, for a large IDMappings (a big call's id table)
// and for the frequent AudioActivity.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <msgpack.hpp>
#include <spdlog/spdlog.h>

#include "vadiz/msgpack_body.h"
#include "vadiz/transport/message_deserializer_dispatcher.h"
#include "vadiz/transport/messages.h"

namespace {

std::vector<std::uint8_t> toBytes(const msgpack::sbuffer& buffer) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(buffer.data());
  return {data, data + buffer.size()};
}

std::vector<std::uint8_t> idMappings(int entries) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  packer.pack(1);
  packer.pack_map(static_cast<std::uint32_t>(entries));
  for (int i = 0; i < entries; ++i) {
    packer.pack(fmt::format("u{}:d{}", 100000 + i, i % 3));
    packer.pack(i);
  }
  return toBytes(buffer);
}

std::vector<std::uint8_t> audioActivity(int speakers) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  packer.pack(2);
  packer.pack_array(static_cast<std::uint32_t>(speakers));
  for (int i = 0; i < speakers; ++i) packer.pack(i * 7);
  return toBytes(buffer);
}

void readMessages(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  spdlog::set_level(spdlog::level::info);
  const auto& registry = vadiz::transport::MessageDeserializerDispatcher::instance();
  for (auto _ : state) {
    auto message = registry.fromMsgPack(vadiz::MsgPackBody(bytes));
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_IDMappings1000(benchmark::State& state) { readMessages(state, idMappings(1000)); }
BENCHMARK(BM_IDMappings1000);

void BM_AudioActivity(benchmark::State& state) { readMessages(state, audioActivity(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_AudioActivity)->Arg(0)->Arg(3)->Arg(20);

void BM_BodyOnlyIDMappings1000(benchmark::State& state) {
  const auto bytes = idMappings(1000);
  for (auto _ : state) {
    vadiz::MsgPackBody body(bytes);
    benchmark::DoNotOptimize(body.get());
  }
}
BENCHMARK(BM_BodyOnlyIDMappings1000);

}  // namespace

BENCHMARK_MAIN();
