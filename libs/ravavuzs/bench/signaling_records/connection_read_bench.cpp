// Reading a "connection" notification of a large call (1,000 participants)
// through the registry, beside a bare RapidJSON parse of the same text, so
// the cost of mapping the document onto our records shows as a ratio; and
// writing the same notification back to compact text.

// cereal must come before any RapidJSON header (it redefines RAPIDJSON_ASSERT).
#include <cereal/archives/json.hpp>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <rapidjson/document.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/message_deserializer_registry.h"
#include "vadiz/signaling/message_writer.h"
#include "vadiz/signaling/notifications.h"

namespace {

using namespace vadiz::signaling;

constexpr int kParticipants = 1000;

std::string connectionText()
{
    std::string participants;
    for (int i = 0; i < kParticipants; ++i) {
        if (i > 0) participants += ',';
        participants += fmt::format(
            R"({{"id":{},"idType":"USER","deviceIdx":{},"state":"ACCEPTED","peerId":{{"id":{},"type":"WEB_SOCKET"}},)"
            R"("mediaSettings":{{"isAudioEnabled":true,"isVideoEnabled":{},"isScreenSharingEnabled":false,"audioBitrateBps":32000}},)"
            R"("participantState":{{"state":{{"hand":"{}"}}}},"roles":["ADMIN"],"muteStates":{{"AUDIO":"MUTE"}},)"
            R"("externalId":{{"id":"ext-{}","type":"ORBO"}},"unmuteOptions":["AUDIO","VIDEO"]}})",
            100000 + i, i % 4, 900000 + i, i % 2 == 0 ? "true" : "false", i % 3 == 0 ? 1 : 0, i);
    }
    return fmt::format(
        R"({{"type":"notification","notification":"connection","stamp":1,"peerId":{{"id":1}},"endpoint":"wss://e",)"
        R"("isConcurrent":false,"conversation":{{"id":"c","state":"ACTIVE","topology":"SERVER","participantsLimit":2000,)"
        R"("features":["RECORD","ASR"],"featuresPerRole":{{"RECORD":["ADMIN"]}},"participants":[{}]}}}})",
        participants);
}

const std::string& text()
{
    static const std::string json = connectionText();
    return json;
}

// The dispatcher's path: check and parse the text, find the class, read it.
std::shared_ptr<Message> readConnection(const std::string& json)
{
    vadiz::meta::JsonTextReader reader(json);
    const auto* deserializer = MessageDeserializerRegistry::instance().find(MessageCategory::Notification, "connection");
    return deserializer->deserialize(reader.archive());
}

void rawParse(const std::string& json)
{
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    benchmark::DoNotOptimize(document.IsObject());
}

void BM_RawRapidJsonParse(benchmark::State& state)
{
    for (auto _ : state) rawParse(text());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_RawRapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_ConnectionDeserialize(benchmark::State& state)
{
    const auto check = std::dynamic_pointer_cast<Connection>(readConnection(text()));
    if (!check || !check->conversation.participants || check->conversation.participants->size() != kParticipants) {
        state.SkipWithError("the benchmark document does not read");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(readConnection(text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_ConnectionDeserialize)->Unit(benchmark::kMillisecond);

// Both in one loop, timed apart: "ratio" is deserialize time over raw parse time.
void BM_MappingOverheadRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration raw{};
    Clock::duration mapped{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rawParse(text());
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(readConnection(text()));
        const auto t2 = Clock::now();
        raw += t1 - t0;
        mapped += t2 - t1;
    }
    const double rawMs = std::chrono::duration<double, std::milli>(raw).count();
    const double mappedMs = std::chrono::duration<double, std::milli>(mapped).count();
    state.counters["raw_ms"] = benchmark::Counter(rawMs, benchmark::Counter::kAvgIterations);
    state.counters["deserialize_ms"] = benchmark::Counter(mappedMs, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = rawMs > 0 ? mappedMs / rawMs : 0.0;
}
BENCHMARK(BM_MappingOverheadRatio)->Unit(benchmark::kMillisecond);

void BM_ConnectionWrite(benchmark::State& state)
{
    const auto connection = std::dynamic_pointer_cast<Connection>(readConnection(text()));
    if (!connection) {
        state.SkipWithError("the benchmark document does not read");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string written = vadiz::meta::toCompactJson(*connection);
        bytes += written.size();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ConnectionWrite)->Unit(benchmark::kMillisecond);

// The same through the writer by dynamic class, as for replayed messages.
void BM_ConnectionWriteByDynamicClass(benchmark::State& state)
{
    const auto message = readConnection(text());
    for (auto _ : state) benchmark::DoNotOptimize(messageToCompactJson(*message));
}
BENCHMARK(BM_ConnectionWriteByDynamicClass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
