// How fast the send path can turn commands into compact JSON text: the twenty
// commands a call sends most (display layout, participant state, media-server
// negotiation and data first, then moderation, participant-list paging and
// movie control of large calls), one benchmark each and a mixed stream.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

template <class T>
T base(std::int64_t sequence) {
    T command{};
    command.command = T::kWireName;
    command.sequence = sequence;
    return command;
}

UpdateDisplayLayoutCommand updateDisplayLayout() {
    auto c = base<UpdateDisplayLayoutCommand>(1001);
    for (int i = 0; i < 9; ++i) {
        // Built with append: g++ 12 at -O3 warns falsely on chained + of a literal.
        std::string token("u");
        token.append(std::to_string(100 + i)).append(":d1:s:camera");
        c.layouts[token] = "w640h360f30";
    }
    c.layouts["u42:d1:s:screen"] = "w1920h1080f15";
    return c;
}

ChangeParticipantStateCommand changeParticipantState() {
    auto c = base<ChangeParticipantStateCommand>(1002);
    c.participantId = "u42:d3";
    c.participantState.state = {{"hand", "1"}};
    return c;
}

ChangeMediaSettingsCommand changeMediaSettings() {
    auto c = base<ChangeMediaSettingsCommand>(1003);
    c.mediaSettings = {true, true, true, false, false, false, false, 32000, 1500000};
    return c;
}

TransmitDataCommand transmitData() {
    auto c = base<TransmitDataCommand>(1004);
    c.participantId = 42;
    c.participantType = ParticipantType::USER;
    c.deviceIdx = 1;
    c.data = JsonValue::Object{{"sdp", JsonValue::Object{{"type", "offer"}, {"sdp", std::string(2000, 'a')}}}};
    return c;
}

CustomDataCommand customData() {
    auto c = base<CustomDataCommand>(1005);
    c.data.sdk = SdkNetworkStats{0.12f, 0.01f};
    return c;
}

ChatMessageCommand chatMessage() {
    auto c = base<ChatMessageCommand>(1006);
    c.message = "See you at the stand-up tomorrow, the link is in the invitation.";
    return c;
}

AcceptProducerCommand acceptProducer() {
    auto c = base<AcceptProducerCommand>(1007);
    c.description = std::string(3000, 's');
    c.ssrcs = {"1234567890", "2345678901", "3456789012"};
    return c;
}

AllocateConsumerCommand allocateConsumer() {
    auto c = base<AllocateConsumerCommand>(1008);
    c.description = std::string(3000, 'c');
    c.capabilities = Capabilities{4, 80, true, true, true, true, true, 9, 2, 2, 1, 1, 1, 1, true, true, true, true, true};
    return c;
}

HangupCommand hangup() {
    auto c = base<HangupCommand>(1009);
    c.reason = HangupReason::HUNGUP;
    return c;
}

AcceptCallCommand acceptCall() {
    auto c = base<AcceptCallCommand>(1010);
    c.mediaSettings = {true, false, true, false, false, false, false, std::nullopt, std::nullopt};
    return c;
}

MuteParticipantCommand muteParticipant() {
    auto c = base<MuteParticipantCommand>(1011);
    c.participantId = "u42:d3";
    c.muteStates = std::map<MediaType, MuteState>{{MediaType::AUDIO, MuteState::MUTE}, {MediaType::VIDEO, MuteState::MUTE}};
    return c;
}

RequestReallocCommand requestRealloc() {
    auto c = base<RequestReallocCommand>(1012);
    c.target = ReallocTarget::CONSUMER;
    return c;
}

SwitchTopologyCommand switchTopology() {
    auto c = base<SwitchTopologyCommand>(1013);
    c.topology = Topology::SERVER;
    return c;
}

AddParticipantCommand addParticipant() {
    auto c = base<AddParticipantCommand>(1014);
    c.externalIds = {"ORBO:1001", "ORBO:1002", "ORBO:1003"};
    c.ttChat = true;
    return c;
}

RemoveParticipantCommand removeParticipant() {
    auto c = base<RemoveParticipantCommand>(1015);
    c.participantId = 42;
    c.participantType = ParticipantType::USER;
    return c;
}

GrantRolesCommand grantRoles() {
    auto c = base<GrantRolesCommand>(1016);
    c.participantId = "u42:d3";
    c.roles = {ParticipantRole::ADMIN};
    return c;
}

GetParticipantListChunk getParticipantListChunk() {
    auto c = base<GetParticipantListChunk>(1017);
    c.listType = ParticipantListType::GRID;
    c.count = 25;
    return c;
}

PinParticipantCommand pinParticipant() {
    auto c = base<PinParticipantCommand>(1018);
    c.participantId = "u42:d3";
    return c;
}

UpdateMovieCommand updateMovie() {
    auto c = base<UpdateMovieCommand>(1019);
    c.movieId = 9000000001;
    c.pause = false;
    c.offset = 125000;
    return c;
}

GetWaitingHallCommand getWaitingHall() {
    auto c = base<GetWaitingHallCommand>(1020);
    c.fromId = WaitingHallParticipantId{1700000000123, "u4242"};
    c.count = 50;
    return c;
}

template <class T>
void BM_WriteCommand(benchmark::State& state, T (*make)()) {
    const T command = make();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = meta::toCompactJson(command);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK_CAPTURE(BM_WriteCommand, update_display_layout, updateDisplayLayout);
BENCHMARK_CAPTURE(BM_WriteCommand, change_participant_state, changeParticipantState);
BENCHMARK_CAPTURE(BM_WriteCommand, change_media_settings, changeMediaSettings);
BENCHMARK_CAPTURE(BM_WriteCommand, transmit_data, transmitData);
BENCHMARK_CAPTURE(BM_WriteCommand, custom_data, customData);
BENCHMARK_CAPTURE(BM_WriteCommand, chat_message, chatMessage);
BENCHMARK_CAPTURE(BM_WriteCommand, accept_producer, acceptProducer);
BENCHMARK_CAPTURE(BM_WriteCommand, allocate_consumer, allocateConsumer);
BENCHMARK_CAPTURE(BM_WriteCommand, hangup, hangup);
BENCHMARK_CAPTURE(BM_WriteCommand, accept_call, acceptCall);
BENCHMARK_CAPTURE(BM_WriteCommand, mute_participant, muteParticipant);
BENCHMARK_CAPTURE(BM_WriteCommand, request_realloc, requestRealloc);
BENCHMARK_CAPTURE(BM_WriteCommand, switch_topology, switchTopology);
BENCHMARK_CAPTURE(BM_WriteCommand, add_participant, addParticipant);
BENCHMARK_CAPTURE(BM_WriteCommand, remove_participant, removeParticipant);
BENCHMARK_CAPTURE(BM_WriteCommand, grant_roles, grantRoles);
BENCHMARK_CAPTURE(BM_WriteCommand, get_participant_list_chunk, getParticipantListChunk);
BENCHMARK_CAPTURE(BM_WriteCommand, pin_participant, pinParticipant);
BENCHMARK_CAPTURE(BM_WriteCommand, update_movie, updateMovie);
BENCHMARK_CAPTURE(BM_WriteCommand, get_waiting_hall, getWaitingHall);

// The twenty in turn, as a call's send path sees them.
void BM_WriteCommandMix(benchmark::State& state) {
    const auto bind = [](auto make) { return std::function<std::string()>([c = make()] { return meta::toCompactJson(c); }); };
    const std::vector<std::function<std::string()>> writers = {
        bind(updateDisplayLayout), bind(changeParticipantState), bind(changeMediaSettings), bind(transmitData),
        bind(customData),          bind(chatMessage),            bind(acceptProducer),      bind(allocateConsumer),
        bind(hangup),              bind(acceptCall),             bind(muteParticipant),     bind(requestRealloc),
        bind(switchTopology),      bind(addParticipant),         bind(removeParticipant),   bind(grantRoles),
        bind(getParticipantListChunk), bind(pinParticipant),     bind(updateMovie),         bind(getWaitingHall)};
    std::size_t next = 0;
    for (auto _ : state) {
        std::string text = writers[next]();
        benchmark::DoNotOptimize(text);
        next = (next + 1) % writers.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteCommandMix);

} // namespace
} // namespace vadiz::signaling

BENCHMARK_MAIN();
