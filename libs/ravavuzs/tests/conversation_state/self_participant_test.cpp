// The local participant's own bookkeeping: its network status by the
// thresholds, the local switches laid over the server's record, what its
// completion pushes and publishes, and the record clock.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "snapshot_fixture.h"

namespace vadiz {
namespace {

using test::connection;
using test::kSelf;
using test::remote;
using Samples = ParticipantRecord::DirectSamples;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A network quality and the status it gives.
struct StatusCase {
    ParticipantRecord::NetworkQuality quality;
    std::uint8_t status;
};

class SelfParticipantTest : public test::SnapshotFixture {
protected:
    // Connected, with the signaling link up: the local status is live.
    void connect(const std::string& participants = kSelf) {
        feeder.feed(connection(participants));
        model.onSignalingConnection({true, false});
        events.clear();
        owner.calls.clear();
    }
};

TEST_F(SelfParticipantTest, LocalStatusFollowsTheThresholds) {
    const StatusCase cases[] = {
        {30, ParticipantRecord::BAD},
        {31, ParticipantRecord::GOOD},
        {Samples{0, 0, 1000.0F, 0}, ParticipantRecord::GOOD},
        {Samples{0, 0, 1000.5F, 0}, ParticipantRecord::BAD},
        {Samples{1000.5F, 0, 0, 0}, ParticipantRecord::BAD},
        {Samples{0, 3.0F, 0, 0}, ParticipantRecord::GOOD},
        {Samples{0, 0, 0, 3.1F}, ParticipantRecord::BAD},
    };
    connect();
    for (const auto& c : cases) {
        model.getSelfData().networkQuality = c.quality;
        model.getSelfData().networkStatus = ParticipantRecord::STALLED;
        model.updateSelfNetworkStatus();
        EXPECT_EQ(model.getSelfData().networkStatus, c.status) << "case " << (&c - cases);
    }
}

TEST_F(SelfParticipantTest, PeersLeavingTheReconnectListGetTheirStatusBack) {
    const StatusCase cases[] = {
        {30, ParticipantRecord::BAD},
        {31, ParticipantRecord::GOOD},
        {Samples{5000.0F, 9.0F, 5000.0F, 9.0F}, ParticipantRecord::GOOD},  // a peer's samples are not judged
    };
    connect(kSelf + "," + remote(10));
    for (const auto& c : cases) {
        const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(10))).networkQuality = c.quality;
        model.onDirectTransportReconnect({{user(10)}, 0});
        ASSERT_EQ(model.getParticipantMap().at(user(10)).networkStatus, ParticipantRecord::STALLED);
        model.onDirectTransportReconnect({{}, 0});
        EXPECT_EQ(model.getParticipantMap().at(user(10)).networkStatus, c.status) << "case " << (&c - cases);
        EXPECT_TRUE(model.stalledParticipants().empty());
    }
}

TEST_F(SelfParticipantTest, ServerRecordKeepsTheFlagsTheLocalUserNeverSet) {
    struct Case {
        std::string state;  // the server's "participantState" member, if any
        std::optional<std::map<std::string, std::string>> expected;
    };
    const Case cases[] = {
        {R"(,"participantState":{"state":{"hand":"1","drat":"1"}})", std::map<std::string, std::string>{{"hand", "1"}, {"drat", "1"}}},
        {R"(,"participantState":{"state":{"x":"y"}})", std::map<std::string, std::string>{{"x", "y"}}},
        {"", std::map<std::string, std::string>{}},  // made present, empty
    };
    for (const auto& c : cases) {
        initSelf();
        feeder.feed(connection(R"({"id":1,"idType":"USER","state":"ACCEPTED","mediaSettings":{})" + c.state + "}"));
        const auto& state = model.getSelfData().participant.participantState;
        ASSERT_TRUE(state) << c.state;
        EXPECT_EQ(state->state, *c.expected) << c.state;
    }
}

TEST_F(SelfParticipantTest, ForeignRecordIsReportedAndStoredUnderItsOwnKey) {
    signaling::Participant other;
    other.id = 10;
    other.idType = signaling::ParticipantType::USER;
    model.updateSelfParticipant(other, false);
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("critical: Assertion failed \"Trying to update non-self participant\"");
    }));
    EXPECT_TRUE(model.getParticipantMap().contains(user(10)));
    EXPECT_EQ(events.size(), 0u);
}

TEST_F(SelfParticipantTest, CompletionAnnouncesPushesAndReportsInOrder) {
    // Only the fast flag differs from what the transport runs, and it is off:
    // the plain screencast switch is used.
    model.initSelf("conv-1", user(1), 100, std::nullopt, false, false, false, true, false);
    model.setMediaEnabled(std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    owner.calls.clear();
    events.clear();

    ConversationState::SelfUpdate update;
    update.disabled.audio = true;
    update.event = model.makeParticipantUpdatedEvent(model.getSelfData());
    model.completeSelfUpdate(std::move(update));

    EXPECT_EQ(owner.calls,
              (std::vector<std::string>{"change-media-settings", "change-participant-state", "screencast=off"}));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "MediaDisabled"}));
}

TEST_F(SelfParticipantTest, StatePublication) {
    struct Case {
        bool restricted;
        bool emit;
        std::vector<std::string> events;
        bool sent;
    };
    const Case cases[] = {
        {false, false, {}, true},
        {false, true, {"ParticipantUpdated"}, true},
        {true, true, {"ParticipantUpdated"}, false},
        {true, false, {}, false},
    };
    for (const auto& c : cases) {
        model.getSelfData().participant.restricted = c.restricted;
        events.clear();
        owner.participantStateRequests.clear();
        model.publishSelfState(c.emit);
        EXPECT_EQ(events.names(), c.events) << c.restricted << c.emit;
        ASSERT_EQ(owner.participantStateRequests.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            const auto& command = owner.participantStateRequests[0].first;
            EXPECT_EQ(command.participantState, signaling::ParticipantStateRecord{}) << "no map sends an empty one";
            EXPECT_FALSE(command.participantId);
        }
    }
}

TEST_F(SelfParticipantTest, RecordClockSaturatesOnOutOfRangeServerTimes) {
    struct Case {
        std::int64_t startMs;
        std::int64_t offsetNs;
        std::int64_t durationMs;
        std::optional<std::int64_t> serverTime;  // absent: whatever the clock says
    };
    const Case cases[] = {
        {kMin, 0, kMax / 1'000'000, std::nullopt},
        {0, kMin, kMax / 1'000'000, kMax},
        {kMax, kMin, 0, kMax},
    };
    for (const auto& c : cases) {
        auto slot = model.getMainRecordSlot();
        slot.info.emplace().recordStartTime = c.startMs;
        slot.clockOffsetNs = c.offsetNs;
        EXPECT_EQ(model.getRecordDuration(), c.durationMs) << c.startMs << " " << c.offsetNs;
        if (c.serverTime) {
            EXPECT_EQ(model.getServerTime(), c.serverTime);
        }
    }

    // A record started 2.5 s of server time ago.
    auto slot = model.getMainRecordSlot();
    slot.info.emplace().recordStartTime = 1'000;
    slot.clockOffsetNs = steadyNowNs() - 3'500'000'000;
    EXPECT_GE(model.getRecordDuration(), 2'500);
    EXPECT_LT(model.getRecordDuration(), 2'500 + 60'000);
    ASSERT_TRUE(model.getServerTime());
    EXPECT_GE(*model.getServerTime(), 3'500'000'000);

    slot.clockOffsetNs.reset();
    EXPECT_EQ(model.getRecordDuration(), 0);
    EXPECT_FALSE(model.getServerTime());
}

}  // namespace
}  // namespace vadiz
