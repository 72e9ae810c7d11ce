// What a "connection" snapshot costs by the size of the call, per
// participant in time and in memory, and what one participant's update
// costs in a call of ten thousand. Both should grow with the participants
// touched, not with the size of the call.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <optional>
#include <vector>

#include "../../tests/events/event_test_support.h"
#include "quiet_owner.h"
#include "vadiz/conversation_state.h"
#include "vadiz/metrics/metrics_manager.h"

namespace vadiz {
namespace {

struct ImplOwner : ImplBase {};

struct Harness {
    std::shared_ptr<common::TaskExecutor> executor = test::makeTestExecutor();
    std::shared_ptr<ImplOwner> implOwner = std::make_shared<ImplOwner>();
    EventDispatcher dispatcher{implOwner, *executor};
    metrics::Manager metrics;
    bench::QuietOwner owner;
    std::optional<ConversationState> model;

    void reset() {
        model.reset();
        model.emplace(owner, dispatcher, metrics);
        model->initSelf("bench", ParticipantKeyInternal{1, ParticipantType::USER, 0}, 1, std::nullopt, false, false,
                        false, false, false);
    }
};

signaling::Connection makeConnection(std::int64_t participants) {
    signaling::Connection connection;
    connection.stamp = 1'700'000'000'000'000'000;
    connection.conversation.topology = signaling::Topology::SERVER;
    auto& list = connection.conversation.participants.emplace();
    list.reserve(static_cast<std::size_t>(participants) + 1);
    signaling::Participant self;
    self.id = 1;
    self.idType = signaling::ParticipantType::USER;
    self.state = signaling::ParticipantCallState::ACCEPTED;
    list.push_back(self);
    for (std::int64_t id = 2; id < participants + 2; ++id) {
        signaling::Participant p;
        p.id = id;
        p.idType = signaling::ParticipantType::USER;
        p.state = signaling::ParticipantCallState::ACCEPTED;
        p.externalId = signaling::ExternalId{std::to_string(900000 + id), ExternalIdType::ORBO};
        p.mediaSettings.isAudioEnabled = true;
        p.roles = std::vector<signaling::ParticipantRole>{};
        list.push_back(std::move(p));
    }
    return connection;
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

void BM_ConnectionSnapshot(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const auto participants = state.range(0);
    const signaling::Connection connection = makeConnection(participants);
    Harness harness;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        harness.reset();
        const std::size_t before = heapInUse();
        state.ResumeTiming();
        harness.model->update(connection);
        state.PauseTiming();
        bytes = static_cast<double>(heapInUse()) - static_cast<double>(before);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * participants);
    state.counters["time_per_participant"] = benchmark::Counter(
        static_cast<double>(state.iterations() * participants), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_participant"] = bytes / static_cast<double>(participants);
}

void BM_OneParticipantUpdateInLargeCall(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    const auto participants = state.range(0);
    Harness harness;
    harness.reset();
    harness.model->update(makeConnection(participants));
    signaling::MediaSettingsChanged change;
    change.participantId = participants / 2;
    change.participantType = signaling::ParticipantType::USER;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        change.mediaSettings.isVideoEnabled = on;
        harness.model->update(change);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ConnectionSnapshot)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneParticipantUpdateInLargeCall)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vadiz
