// Cost of applying room member lists to a large call: a full assignment list
// that moves every participant between two rooms, and a presence delta that
// walks everyone into a room and back.

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tests/events/event_test_support.h"
#include "vadiz/conversation_state.h"
#include "vadiz/metrics/metrics_manager.h"
#include "quiet_owner.h"

namespace vadiz {
namespace {

struct DispatcherOwner : ImplBase {};

struct Call {
    std::shared_ptr<common::TaskExecutor> executor = test::makeTestExecutor();
    std::shared_ptr<DispatcherOwner> implOwner = std::make_shared<DispatcherOwner>();
    EventDispatcher dispatcher{implOwner, *executor};
    metrics::Manager metrics;
    bench::QuietOwner owner;
    ConversationState model{owner, dispatcher, metrics};
    std::vector<std::string> ids;

    explicit Call(std::int64_t participants) {
        model.initSelf("bench", ParticipantKeyInternal{1, ParticipantType::USER, 0}, 1, std::nullopt, false, false,
                       false, false, false);
        for (std::int64_t id = 2; id < participants + 2; ++id) {
            signaling::Participant p;
            p.id = id;
            p.idType = signaling::ParticipantType::USER;
            model.storeChangedParticipant(p);
            ids.push_back("u" + std::to_string(id));
        }
        for (const RoomId room : {7, 8, 9}) {
            model.getOrCreateRoom(room);
        }
    }
};

void BM_FullAssignmentListMovesEveryone(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    Call call(state.range(0));
    RoomId room = 7;
    for (auto _ : state) {
        ConversationState::RoomIdSet updated;
        ConversationState::ParticipantKeySet changed;
        call.model.applyRoomMemberIds(room, call.ids, updated, changed, true, false, kMainRoomId);
        call.model.notifyParticipantsUpdated(changed);
        benchmark::DoNotOptimize(changed.size());
        room = room == 7 ? 8 : 7;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FullAssignmentListMovesEveryone)->Arg(100)->Arg(1000)->Arg(5000);

void BM_PresenceDeltaInAndOut(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    Call call(state.range(0));
    bool inside = false;
    for (auto _ : state) {
        ConversationState::RoomIdSet updated;
        ConversationState::ParticipantKeySet changed;
        call.model.applyRoomMemberIds(inside ? kMainRoomId : 9, call.ids, updated, changed, false, true,
                                      kMainRoomId);
        benchmark::DoNotOptimize(changed.size());
        inside = !inside;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresenceDeltaInAndOut)->Arg(100)->Arg(1000)->Arg(5000);

}  // namespace
}  // namespace vadiz

// The one main of the conversation state's benchmark program.
BENCHMARK_MAIN();
