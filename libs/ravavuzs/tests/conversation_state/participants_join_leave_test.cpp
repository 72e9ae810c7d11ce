// Invited participants entering the model before the server describes them,
// participants leaving it with every table cleaned, and the speaking flag the
// transport's audio analysis sets.

#include <gtest/gtest.h>

#include "participants_fixture.h"

namespace vadiz {
namespace {

using test::ParticipantsFixture;

class ParticipantJoinLeaveTest : public ParticipantsFixture {
protected:
    static ParticipantKeyExternal external(const std::string& id, std::int8_t device = 0) {
        return ParticipantKeyExternal{id, ExternalIdType::ORBO, device};
    }
};

TEST_F(ParticipantJoinLeaveTest, InvitedParticipantShowsAtOnceAndTheAnswerReplacesIt) {
    // The add-participant answer: a placeholder, then the store of the
    // participant the answer carries.
    const signaling::ExternalId ext{"ext-20", ExternalIdType::ORBO};
    model.addParticipantPlaceholder(user(20), ext, signaling::ParticipantCallState::CALLED);

    ASSERT_TRUE(has(20));
    EXPECT_FALSE(record(20).participant.deviceIdx.has_value()) << "device 0 is not written";
    EXPECT_EQ(record(20).participant.externalId, ext);
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(external("ext-20"))), user(20));
    ASSERT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_EQ(events.at<events::ParticipantUpdated>(0).state.state, 1);

    mutableRecord(20).roomId = 4;
    auto described = remote(20, "ext-20");
    described.state = signaling::ParticipantCallState::ACCEPTED;
    model.storeParticipant(described, true);
    EXPECT_EQ(record(20).participant.state, signaling::ParticipantCallState::ACCEPTED);
    EXPECT_EQ(record(20).roomId, 4) << "the room fields survive the replacement";

    // An answer naming a participant the model already has: logged, no
    // placeholder event, the store still updates it.
    model.addParticipantPlaceholder(user(20), ext, signaling::ParticipantCallState::CALLED);
    EXPECT_TRUE(logged("error: Trying to add an already existing USER_#20"));
    EXPECT_EQ(record(20).participant.state, signaling::ParticipantCallState::ACCEPTED);
    EXPECT_EQ(events.size(), 2u);

    model.addParticipantPlaceholder(user(21, 3), std::nullopt, signaling::ParticipantCallState::CALLED);
    EXPECT_EQ(model.getParticipantMap().at(user(21, 3)).participant.deviceIdx, 3);
}

TEST_F(ParticipantJoinLeaveTest, LeavingCleansEveryTable) {
    owner.keyMode = 1;
    add(30, "ext-30");
    add(31);
    mutableRecord(30).roomId = 4;
    mutableRecord(30).inRoom = true;
    ParticipantsProbe::rooms(model)[4].participants = {user(30), user(31)};
    ParticipantsProbe::waiting(model) = {user(30)};
    ParticipantsProbe::speaking(model) = {user(30), user(31)};
    ParticipantsProbe::stalled(model) = {user(30)};
    ParticipantsProbe::pinned(model) = user(30);

    auto next = model.eraseParticipant(ParticipantsProbe::participants(model).find(user(30)),
                                       signaling::HangupReason::REMOVED);
    (void)next;

    EXPECT_FALSE(has(30));
    EXPECT_EQ(ParticipantsProbe::rooms(model).at(4).participants, std::unordered_set<ParticipantKeyInternal>{user(31)});
    EXPECT_TRUE(ParticipantsProbe::waiting(model).empty());
    EXPECT_EQ(ParticipantsProbe::speaking(model), std::unordered_set<ParticipantKeyInternal>{user(31)});
    EXPECT_TRUE(ParticipantsProbe::stalled(model).empty());
    EXPECT_FALSE(ParticipantsProbe::pinned(model).has_value()) << "forgotten without ParticipantPinned";
    EXPECT_FALSE(model.toInternalKey(ParticipantKeyCommon(external("ext-30"))));
    ParticipantKeyOrbo orbo;
    orbo.user = OrboUserId(std::string("ext-30"));
    EXPECT_FALSE(ParticipantsProbe::orboKeys(model).contains(orbo));

    EXPECT_EQ(owner.erased, std::vector<ParticipantKeyInternal>{user(30)});
    ASSERT_EQ(events.names(), std::vector<std::string>{"ParticipantLeft"});
    const auto& left = events.at<events::ParticipantLeft>(0);
    EXPECT_EQ(left.participant, ParticipantKeyCommon(external("ext-30"))) << "in the client's key form";
    EXPECT_EQ(left.reason, static_cast<std::uint8_t>(signaling::HangupReason::REMOVED));
}

TEST_F(ParticipantJoinLeaveTest, ExternalIdOwnedByAnotherParticipantStaysWithIt) {
    add(31, "same");
    add(32, "same");
    ASSERT_EQ(model.toInternalKey(ParticipantKeyCommon(external("same"))), user(31));

    model.eraseParticipant(ParticipantsProbe::participants(model).find(user(32)), signaling::HangupReason::HUNGUP);
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(external("same"))), user(31));

    model.eraseParticipant(ParticipantsProbe::participants(model).find(user(31)), signaling::HangupReason::HUNGUP);
    EXPECT_FALSE(model.toInternalKey(ParticipantKeyCommon(external("same"))));
    EXPECT_TRUE(ParticipantsProbe::externalKeys(model).empty());
    EXPECT_TRUE(ParticipantsProbe::orboKeys(model).empty());
}

TEST_F(ParticipantJoinLeaveTest, TheLocalParticipantIsNeverErased) {
    add(10);
    auto& participants = ParticipantsProbe::participants(model);
    const auto self = participants.find(user(1));
    const auto expectedNext = std::next(self);

    EXPECT_EQ(model.eraseParticipant(self, signaling::HangupReason::HUNGUP), expectedNext);
    EXPECT_EQ(participants.size(), 2u);
    EXPECT_TRUE(asserted("!isSelf", "Trying to remove self key"));
    EXPECT_TRUE(logged("error: Trying to remove self key"));
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(owner.erased.empty());
}

TEST_F(ParticipantJoinLeaveTest, KeyTheApplicationCannotKnowIsNotHandedToTheOwner) {
    owner.keyMode = 1;
    add(40);  // no external id: its external key is empty
    model.eraseParticipant(ParticipantsProbe::participants(model).find(user(40)), signaling::HangupReason::HUNGUP);

    EXPECT_TRUE(logged("warning: On erasing participant: can not convert the common participant key '" +
                       toString(ParticipantKeyCommon(ParticipantKeyExternal{})) + "' to an internal key"));
    EXPECT_TRUE(owner.erased.empty());
    EXPECT_FALSE(has(40));
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantLeft"});
}

TEST_F(ParticipantJoinLeaveTest, HangupOfAPinnedParticipantInARoomKeepsItsAssignment) {
    add(50);
    mutableRecord(50).roomId = 6;
    ParticipantsProbe::rooms(model)[6].participants = {user(50)};
    model.applyPin(user(50), false, false, 0);
    events.clear();

    feeder.feed(R"({"type":"notification","notification":"hungup","participantId":50,"participantType":"USER",)"
                R"("reason":"HUNGUP"})");
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantLeft"});
    EXPECT_FALSE(model.pinnedParticipant().has_value());
    EXPECT_EQ(ParticipantsProbe::offlineRoomAssignments(model).at(user(50)), 6);

    // Coming back puts it into its room's assignment again, in the main room.
    feeder.feed(R"({"type":"notification","notification":"participant-joined","participant":{"id":50,)"
                R"("idType":"USER","state":"ACCEPTED","mediaSettings":{}},"mediaSettings":{}})");
    EXPECT_EQ(record(50).roomId, 6);
    EXPECT_FALSE(record(50).inRoom);
}

TEST_F(ParticipantJoinLeaveTest, AudioActivityMarksTheSpeaker) {
    auto p = remote(10);
    p.mediaSettings.isAudioEnabled = true;
    model.storeChangedParticipant(p);

    model.onParticipantAudioActivity({user(10), true});
    model.onParticipantAudioActivity({user(10), true});
    model.onParticipantAudioActivity({user(10), false});
    model.onParticipantAudioActivity({user(99), true});

    ASSERT_EQ(events.size(), 3u) << "announced even when the flag did not change";
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(0).state.talking);
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(1).state.talking);
    EXPECT_FALSE(events.at<events::ParticipantUpdated>(2).state.talking);
    EXPECT_EQ(record(10).speaking, 0);
    EXPECT_TRUE(ParticipantsProbe::speaking(model).empty()) << "the server's speaking set is another matter";
    EXPECT_TRUE(logged("error: Received vadiz::events::ParticipantAudioActivity for non-existing USER_#99"));
}

}  // namespace
}  // namespace vadiz
