// The conversation snapshots ("connection", "promote-participant") and the
// local participant's bookkeeping, fed as the server sends them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "snapshot_fixture.h"

namespace vadiz {
namespace {

using test::connection;
using test::kSelf;
using test::remote;

class SnapshotTest : public test::SnapshotFixture {};

TEST_F(SnapshotTest, ReconnectionReplacesTheModelWithoutDuplicatesOrLoss) {
    feeder.feedFile(test::scenarioDir() / "snapshot_reconnect.jsonl");

    EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 10, 12, 13}));
    EXPECT_TRUE(model.isConnected());
    EXPECT_EQ(count("CallConnected"), 1u);
    const auto left = events.all<events::ParticipantLeft>();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].participant, ParticipantKeyCommon(user(11)));
    EXPECT_EQ(left[0].reason, static_cast<std::uint8_t>(signaling::HangupReason::HUNGUP));
    EXPECT_EQ(count("MovieInfoUpdated"), 1u);
    EXPECT_EQ(count("MovieStopped"), 1u) << "the movie of the departed participant stops";
    EXPECT_TRUE(model.getMovies().empty());
    // Options and features did not change: announced once, by the first
    // snapshot only.
    EXPECT_EQ(count("ConversationOptionsUpdated"), 1u);
    EXPECT_EQ(count("ConversationMuteStatesUpdated"), 1u);
    EXPECT_EQ(count("FeatureRolesChanged"), 1u);
    EXPECT_EQ(model.topology(), signaling::Topology::SERVER);
    // Every snapshot reports the topology; the first one also the connection.
    const auto codes = metricLog.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 10), 2);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 3), 1);
}

TEST_F(SnapshotTest, FirstSnapshotAnnouncesInOrder) {
    feeder.feed(connection(kSelf + "," + remote(10) + "," + remote(11)));
    const auto names = events.names();
    const std::vector<std::string> expectedOrder{"ConversationOptionsUpdated", "ConversationMuteStatesUpdated",
                                                 "FeatureRolesChanged", "ParticipantUpdated", "CallConnected",
                                                 "ParticipantUpdateBatch"};
    // The named events come in this order (others may sit between them).
    auto position = names.begin();
    for (const auto& name : expectedOrder) {
        position = std::find(position, names.end(), name);
        ASSERT_NE(position, names.end()) << name << " missing or out of order";
    }
    const auto batch = events.all<events::ParticipantUpdateBatch>().back();
    EXPECT_EQ(batch.size(), 2u) << "the remote participants, the local one is announced alone";
    EXPECT_TRUE(logged("info: Time difference between backend clock and local clock = " +
                       std::to_string(model.backendClockDiffMs()) + " ms"));
}

TEST_F(SnapshotTest, ClockDifferenceFollowsTheStamp) {
    const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::int64_t aheadMs = 5000;
    std::string text = connection(kSelf);
    const auto stampAt = text.find("1700000000000000000");
    text.replace(stampAt, 19, std::to_string((nowMs + aheadMs) * 1'000'000));
    feeder.feed(text);
    // Only the milliseconds that pass while the test runs stand between them.
    EXPECT_LE(model.backendClockDiffMs(), aheadMs);
    EXPECT_GT(model.backendClockDiffMs(), aheadMs - 60'000);
}

TEST_F(SnapshotTest, CallConnectedOnlyWhenTheFirstSnapshotFindsUsAccepted) {
    feeder.feed(connection(R"({"id":1,"idType":"USER","state":"CALLED","mediaSettings":{}})"));
    feeder.feed(connection(kSelf));
    EXPECT_EQ(count("CallConnected"), 0u);
}

TEST_F(SnapshotTest, AdministratorListedInTheMainConversationLosesItsRoom) {
    feeder.feed(connection(kSelf + "," + remote(10) + "," + remote(11)));
    auto& admin = const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(10)));
    admin.roomId = 5;
    admin.inRoom = true;
    auto& plain = const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(11)));
    plain.roomId = 6;
    plain.inRoom = true;

    feeder.feed(connection(kSelf + "," + remote(10, R"(,"roles":["ADMIN"])") + "," + remote(11)));
    EXPECT_FALSE(model.getParticipantMap().at(user(10)).inRoom);
    EXPECT_EQ(model.getParticipantMap().at(user(10)).roomId, 0);
    EXPECT_FALSE(model.getParticipantMap().at(user(11)).inRoom);
    EXPECT_EQ(model.getParticipantMap().at(user(11)).roomId, 6);
}

TEST_F(SnapshotTest, SnapshotWithoutTheLocalParticipantKeepsItsRecord) {
    feeder.feed(connection(remote(10)));
    EXPECT_TRUE(logged("error: Received 'connection' notification without self Participant object"));
    EXPECT_TRUE(model.getParticipantMap().contains(user(1)));
    EXPECT_TRUE(model.getParticipantMap().contains(user(10)));
}

TEST_F(SnapshotTest, InvalidPinnedParticipantLeavesThePinAlone) {
    feeder.feed(connection(kSelf + "," + remote(10), {}, R"(,"pinnedParticipantId":"x!")"));
    EXPECT_TRUE(logged("error: Received connection with invalid CompositeEntityId: 'x!'"));
    EXPECT_FALSE(model.pinnedParticipant());
    feeder.feed(connection(kSelf + "," + remote(10), {}, R"(,"pinnedParticipantId":"u10")"));
    EXPECT_EQ(model.pinnedParticipant(), user(10));
    feeder.feed(connection(kSelf + "," + remote(10), {}, R"(,"pinnedParticipantId":"u99")"));
    EXPECT_TRUE(logged("error: Received connection for non-existing USER_#99"));
    EXPECT_EQ(model.pinnedParticipant(), user(10));
}

TEST_F(SnapshotTest, MovieLastsWhileItsInitiatorStillListsIt) {
    const std::string sharing =
        remote(11, R"(,"movieShareInfos":[{"movieId":77,"initiatorId":"u11","title":"T","source":"MOVIE"}])");
    feeder.feed(connection(kSelf + "," + sharing));
    feeder.feed(connection(kSelf + "," + sharing));
    EXPECT_EQ(count("MovieStopped"), 0u);
    EXPECT_EQ(model.getMovies().size(), 1u);

    feeder.feed(connection(kSelf + "," + remote(11)));
    EXPECT_EQ(count("MovieStopped"), 1u) << "still listed, but no longer sharing";
    EXPECT_TRUE(model.getMovies().empty());
}

TEST_F(SnapshotTest, SnapshotWithoutStampHasNoClockDifference) {
    feeder.feed(connection(kSelf));
    ASSERT_NE(model.backendClockDiffMs(), 0) << "the stamp lies years back";
    std::string text = connection(kSelf);
    const std::string stamp = R"("stamp":1700000000000000000,)";
    text.erase(text.find(stamp), stamp.size());
    feeder.feed(text);
    EXPECT_EQ(model.backendClockDiffMs(), 0);
    EXPECT_TRUE(logged("info: Time difference between backend clock and local clock = 0 ms"));
}

TEST_F(SnapshotTest, RequestForAllParticipantsBeforeTheSnapshotIsAnsweredAfterIt) {
    model.deferParticipantUpdates();
    events.clear();
    feeder.feed(connection(kSelf + "," + remote(10)));
    ASSERT_FALSE(events.names().empty());
    EXPECT_EQ(events.names().back(), "ParticipantUpdateBatch");
    EXPECT_EQ(events.all<events::ParticipantUpdateBatch>().back().size(), 2u);
    EXPECT_FALSE(model.participantUpdatesPending());
}

TEST_F(SnapshotTest, DemotionMarksUsRestrictedOnce) {
    feeder.feed(connection(kSelf));
    events.clear();
    const std::string demote = R"({"type":"notification","notification":"promote-participant","demote":true,)"
                               R"("conversation":{"id":"c","state":"ACTIVE","topology":"DIRECT","participantsLimit":1}})";
    feeder.feed(demote);
    feeder.feed(demote);
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_TRUE(model.getSelfData().participant.restricted.value_or(false));
    EXPECT_EQ(model.topology(), signaling::Topology::SERVER) << "the conversation of a demotion is ignored";
}

TEST_F(SnapshotTest, PromotionIsAppliedLikeAFirstSnapshot) {
    feeder.feed(connection(kSelf, {}, R"(,"options":["FEEDBACK"])"));
    events.clear();
    feeder.feed(R"({"type":"notification","notification":"promote-participant","conversation":{"id":"c","state":"ACTIVE",)"
                R"("topology":"SERVER","participantsLimit":1,"options":["FEEDBACK"],"participants":[)" +
                kSelf + "]}}");
    EXPECT_EQ(count("ConversationOptionsUpdated"), 1u) << "forced although unchanged";

    feeder.feed(R"({"type":"notification","notification":"promote-participant"})");
    EXPECT_TRUE(logged("critical: Received 'promote-participant' notification without 'conversation' field"));
}

TEST_F(SnapshotTest, TopologyChangeReportsTheMetricWithoutEvent) {
    feeder.feed(R"({"type":"notification","notification":"topology-changed","topology":"DIRECT"})");
    EXPECT_EQ(model.topology(), signaling::Topology::DIRECT);
    EXPECT_EQ(events.size(), 0u);
    EXPECT_EQ(metricLog.codes(), std::vector<std::int32_t>{10});
}

TEST_F(SnapshotTest, OptionAnswerIsAnnouncedEvenWithoutChange) {
    model.setConversationOption(signaling::ConversationOption::FEEDBACK, true);
    model.setConversationOption(signaling::ConversationOption::FEEDBACK, true);
    EXPECT_EQ(count("ConversationOptionsUpdated"), 2u);
}

TEST_F(SnapshotTest, LocalNetworkStatusFollowsTheConnections) {
    model.onSignalingConnection({true, false});
    EXPECT_EQ(events.size(), 0u) << "nothing before the snapshot";
    feeder.feed(connection(kSelf));
    events.clear();

    model.onSignalingConnection({false, false});
    EXPECT_EQ(model.getSelfData().networkStatus, 0);
    model.onSignalingConnection({true, false});
    EXPECT_EQ(model.getSelfData().networkStatus, 2);
    model.onServerTransportReconnect({false});
    EXPECT_EQ(model.getSelfData().networkStatus, 0);
    model.onDirectTransportReconnect({{}, 0});
    EXPECT_EQ(model.getSelfData().networkStatus, 2) << "the server alternative is gone";
    EXPECT_EQ(count("ParticipantUpdated"), 4u);
}

TEST_F(SnapshotTest, ReconnectingPeersAreStalledUntilNoLongerListed) {
    feeder.feed(connection(kSelf + "," + remote(10) + "," + remote(11)));
    model.onSignalingConnection({true, false});
    events.clear();
    model.onDirectTransportReconnect({{user(10), user(11), user(99)}, 2});
    EXPECT_EQ(model.getParticipantMap().at(user(10)).networkStatus, 0);
    EXPECT_EQ(model.getParticipantMap().at(user(11)).networkStatus, 0);
    events.clear();
    model.onDirectTransportReconnect({{user(11)}, 1});
    EXPECT_EQ(model.getParticipantMap().at(user(10)).networkStatus, 2);
    EXPECT_EQ(model.getParticipantMap().at(user(11)).networkStatus, 0);
    EXPECT_EQ(count("ParticipantUpdated"), 1u);
}

TEST_F(SnapshotTest, SelfRecordKeepsTheLocalSwitches) {
    model.initSelf("conv-1", user(1), 100, std::nullopt, false, false, false, false, false);
    feeder.feed(connection(R"({"id":1,"idType":"USER","state":"ACCEPTED","mediaSettings":{"isAudioEnabled":true},)"
                           R"("participantState":{"state":{"hand":"1"}}})"));
    const auto& self = model.getSelfData().participant;
    EXPECT_EQ(self.mediaSettings.isAudioEnabled, false) << "the local switch wins";
    ASSERT_TRUE(self.participantState);
    EXPECT_EQ(self.participantState->state.at("hand"), "1");
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "change-participant-state"), 1);
}

TEST_F(SnapshotTest, RecordDurationWithoutClockIsZero) { EXPECT_EQ(model.getRecordDuration(), 0); }

}  // namespace
}  // namespace vadiz
