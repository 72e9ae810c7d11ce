// Participant notifications as the server sends them: joins, adds, hang-ups,
// media settings and the per-participant state flags with the local hand;
// and the participant lookups and stores the other handlers rely on.

#include <gtest/gtest.h>

#include "participants_fixture.h"

namespace vadiz {
namespace {

using test::ParticipantsFixture;

class ParticipantNotificationsTest : public ParticipantsFixture {};

std::vector<std::string> expectedNames(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

TEST_F(ParticipantNotificationsTest, ArrivalsMediaChangesAndLeaves) {
    feeder.feedFile(test::scenarioDir() / "participants_arrivals.jsonl");

    EXPECT_EQ(events.names(), expectedNames({"ParticipantUpdated", "ParticipantUpdated", "ParticipantUpdated",
                                             "ParticipantUpdated", "ParticipantUpdated", "ParticipantLeft"}));
    EXPECT_EQ(updatedKeys(), (std::vector<ParticipantKeyCommon>{user(10), user(11), user(10), user(10), user(10)}));
    EXPECT_EQ(events.at<events::ParticipantUpdated>(1).state.state, 1) << "u11 was called";

    const auto& left = events.at<events::ParticipantLeft>(5);
    EXPECT_EQ(left.participant, ParticipantKeyCommon(user(11)));
    EXPECT_EQ(left.reason, static_cast<std::uint8_t>(signaling::HangupReason::BUSY));
    EXPECT_EQ(owner.erased, std::vector<ParticipantKeyInternal>{user(11)});

    // The model holds the local user and u10 as last described.
    EXPECT_EQ(model.getParticipantMap().size(), 2u);
    ASSERT_TRUE(has(10));
    const auto& media = record(10).participant.mediaSettings;
    EXPECT_EQ(media.isScreenSharingEnabled, true);
    EXPECT_EQ(media.videoBitrateBps, 900000);
    EXPECT_FALSE(media.isAudioEnabled.has_value()) << "media settings are replaced as a whole";
    EXPECT_FALSE(record(10).participant.roles.has_value()) << "the second join replaced the first description";
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(4).state.screenSharingEnabled);

    // Screen sharing started once.
    const auto codes = metricLog.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 7), 1);

    EXPECT_TRUE(logged("error: Trying to remove a non-existing USER_#11"));
    EXPECT_TRUE(logged("error: Received 'media-settings-changed' notification for non-existing USER_#11"));
    EXPECT_TRUE(logged("error: Received 'participant-state-changed' notification for non-existing USER_#11_DEV2"));
}

TEST_F(ParticipantNotificationsTest, JoinAppliesMoviesAndTheOfflineRoomAssignment) {
    ParticipantsProbe::offlineRoomAssignments(model)[user(12)] = 5;
    feeder.feed(R"({"type":"notification","notification":"participant-joined","participant":{"id":12,)"
                R"("idType":"USER","state":"ACCEPTED","mediaSettings":{},"movieShareInfos":[{"movieId":77,"initiatorId":"u12",)"
                R"("title":"Trailer","source":"MOVIE"}]},"mediaSettings":{}})");

    ASSERT_EQ(events.names(), expectedNames({"MovieInfoUpdated", "ParticipantUpdated"}));
    EXPECT_EQ(record(12).roomId, 5);
    EXPECT_FALSE(record(12).inRoom) << "assigned, but back in the main room";
    EXPECT_TRUE(ParticipantsProbe::offlineRoomAssignments(model).empty());
    EXPECT_EQ(events.at<events::ParticipantUpdated>(1).state.roomId, 5);
}

TEST_F(ParticipantNotificationsTest, RepeatedJoinKeepsRoomsAndAddLeavesOfflineAssignmentsAlone) {
    add(10);
    auto& stored = mutableRecord(10);
    stored.roomId = 7;
    stored.inRoom = true;
    stored.roomOverrides[7].unmuteOptions = std::vector{signaling::MediaType::AUDIO};
    stored.speaking = 1;
    ParticipantsProbe::offlineRoomAssignments(model)[user(10)] = 3;

    signaling::ParticipantAdded added;
    added.participant = remote(10);
    added.participant.mediaSettings.isVideoEnabled = true;
    model.update(added);

    ASSERT_EQ(events.names(), expectedNames({"ParticipantUpdated"}));
    EXPECT_EQ(record(10).roomId, 7);
    EXPECT_TRUE(record(10).inRoom);
    EXPECT_EQ(record(10).roomOverrides.size(), 1u);
    EXPECT_EQ(record(10).speaking, 0) << "a fresh description resets what the model measured";
    EXPECT_EQ(ParticipantsProbe::offlineRoomAssignments(model).at(user(10)), 3);
}

TEST_F(ParticipantNotificationsTest, TheServerDrivesTheLocalHand) {
    add(10);
    signaling::Participant device = remote(11);
    device.deviceIdx = 2;
    model.storeChangedParticipant(device);

    struct Step {
        std::optional<bool> hand;
        std::optional<bool> drat;
    };
    std::vector<Step> steps;
    feeder.route<signaling::ParticipantStateChanged>([&](const auto& m) {
        model.update(m);
        steps.push_back({model.handState(), model.drawAttentionState()});
    });
    feeder.route<signaling::ParticipantsStateChanged>([&](const auto& m) {
        model.update(m);
        steps.push_back({model.handState(), model.drawAttentionState()});
    });
    feeder.feedFile(test::scenarioDir() / "participants_hands.jsonl");

    EXPECT_EQ(events.names(),
              expectedNames({"ParticipantUpdated", "ParticipantUpdated", "HandLowered", "ParticipantUpdated",
                             "ParticipantUpdated", "ParticipantUpdated", "ParticipantUpdated", "ParticipantUpdated",
                             "ParticipantUpdated", "HandLowered", "ParticipantUpdated"}));
    EXPECT_EQ(events.at<events::HandLowered>(2).conversationId, "conv-1");

    ASSERT_EQ(steps.size(), 8u);
    const std::vector<std::pair<std::optional<bool>, std::optional<bool>>> expected = {
        {std::nullopt, std::nullopt},  // a flag the local user never had stays unknown
        {true, true},
        {false, false},  // lowered by the server
        {false, false},
        {false, false},  // a remote participant's state
        {true, false},   // raised again through the list
        {false, false},
        {false, false},  // an empty list changes nothing
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].hand, expected[i].first) << "step " << i;
        EXPECT_EQ(steps[i].drat, expected[i].second) << "step " << i;
    }

    // "true" is not the raised text.
    EXPECT_EQ(events.at<events::ParticipantUpdated>(5).state.key, ParticipantKeyCommon(user(10)));
    EXPECT_FALSE(events.at<events::ParticipantUpdated>(5).state.handRaised);
    EXPECT_EQ(events.at<events::ParticipantUpdated>(6).state.key, ParticipantKeyCommon(user(10)));
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(6).state.handRaised);
    EXPECT_EQ(events.at<events::ParticipantUpdated>(8).state.key, ParticipantKeyCommon(user(11, 2)));
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(8).state.drawAttention);
    EXPECT_FALSE(model.getSelfData().participant.participantState.has_value()) << "an absent map clears the stored one";

    EXPECT_TRUE(logged("error: Received participants-state-changed for non-existing USER_#77"));
    EXPECT_TRUE(logged("error: Received a non-existing u77 party in 'participants-state-changed' notification"));
    EXPECT_TRUE(logged("error: Received participants-state-changed with invalid CompositeEntityId: 'bogus'"));
    EXPECT_TRUE(logged("error: Received a non-existing bogus party in 'participants-state-changed' notification"));
}

TEST_F(ParticipantNotificationsTest, SelfHandRuleRunsEvenWithoutTheSelfRecord) {
    // A model whose local record is missing still follows the server's view
    // of the local hand.
    ParticipantsProbe::participants(model).erase(user(1));
    const auto selfState = [](std::optional<signaling::ParticipantStateRecord> state) {
        signaling::ParticipantStateChanged message;
        message.participantId = 1;
        message.participantType = signaling::ParticipantType::USER;
        message.participantState = std::move(state);
        return message;
    };
    model.update(selfState(signaling::ParticipantStateRecord{{{"hand", "1"}}}));
    model.update(selfState(std::nullopt));

    EXPECT_EQ(events.names(), expectedNames({"HandLowered"}));
    EXPECT_EQ(model.handState(), false);
    EXPECT_EQ(countLogged("error: Received 'participant-state-changed' notification for non-existing USER_#1"), 2u);
}

TEST_F(ParticipantNotificationsTest, StoringTheSelfRecordKeepsTheLocalFlagsRule) {
    // A snapshot or join describing the local user refreshes the flags the
    // same way: a known flag follows the server, an unknown one stays unknown.
    auto self = model.getSelfData().participant;
    self.participantState = signaling::ParticipantStateRecord{{{"drat", "1"}}};
    model.storeChangedParticipant(self);
    EXPECT_EQ(model.handState(), std::nullopt);
    EXPECT_EQ(model.drawAttentionState(), true);

    self.participantState.reset();
    model.storeChangedParticipant(self);
    EXPECT_EQ(model.handState(), std::nullopt);
    EXPECT_EQ(model.drawAttentionState(), false);
    EXPECT_EQ(events.size(), 0u);
}

TEST_F(ParticipantNotificationsTest, StoredListsSkipTheLocalUserAndGiveOneBatch) {
    auto self = model.getSelfData().participant;
    self.mediaSettings.isVideoEnabled = true;
    std::vector<signaling::Participant> list{remote(10), self, remote(11), remote(10)};

    std::unordered_set<ParticipantKeyInternal> changed;
    model.storeParticipants({}, changed);
    EXPECT_TRUE(changed.empty());
    model.storeParticipants(list, changed);
    EXPECT_EQ(changed, (std::unordered_set<ParticipantKeyInternal>{user(10), user(11)}));
    EXPECT_EQ(events.size(), 0u) << "the caller announces the list";
    EXPECT_EQ(model.getSelfData().participant.mediaSettings.isVideoEnabled, false);

    model.notifyParticipantsUpdated(changed);
    ASSERT_EQ(events.names(), expectedNames({"ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ParticipantUpdateBatch>(0).size(), 2u);
}

TEST_F(ParticipantNotificationsTest, LookupsLogWhatTheyCannotResolve) {
    add(10);
    const ConversationState& readOnly = model;
    struct Case {
        std::string token;
        bool found;
        std::string line;
    };
    const Case cases[] = {
        {"u10", true, ""},
        {"u10:d1", false, "error: Received ctx for non-existing USER_#10_DEV1"},
        {"g10", false, "error: Received ctx for non-existing GROUP_#10"},
        {"u10:x", false, "error: Received ctx with invalid CompositeEntityId: 'u10:x'"},
        {"", false, "error: Received ctx for non-existing UNKNOWN_#0"},
    };
    for (const auto& c : cases) {
        log.lines();
        const bool found = model.findParticipant(std::string_view(c.token), "ctx") != model.getParticipantMap().end();
        const bool foundConst =
            readOnly.findParticipant(std::string_view(c.token), "ctx") != readOnly.getParticipantMap().end();
        EXPECT_EQ(found, c.found) << c.token;
        EXPECT_EQ(foundConst, c.found) << c.token;
        if (!c.line.empty()) {
            EXPECT_EQ(countLogged(c.line), 2u) << c.token;
        }
    }
    EXPECT_NE(model.findParticipant(user(10), "ctx"), model.getParticipantMap().end());
    EXPECT_EQ(readOnly.findParticipant(user(12), "ctx"), readOnly.getParticipantMap().end());
    EXPECT_TRUE(logged("error: Received ctx for non-existing USER_#12"));
}

}  // namespace
}  // namespace vadiz
