// Administrators muting and unmuting: what is stored where, how the local
// user's media react, and which events the application receives.

#include <gtest/gtest.h>

#include "media_fixture.h"

namespace vadiz {
namespace {

using test::MediaFixture;
using Role = signaling::ParticipantRole;
using Mute = signaling::ConversationMuteState;
using signaling::MediaType;
using Calls = std::vector<std::string>;
using Names = std::vector<std::string>;

std::string muteJson(const std::string& fields) {
    return R"({"type":"notification","notification":"mute-participant",)" + fields + "}";
}

class AdminMuteTest : public MediaFixture {
protected:
    // The local user u1 with microphone and camera on; u2 an administrator,
    // u3 a regular participant.
    void setUpCall() {
        initSelf(user(1), true, true);
        addRemote(2, std::vector{Role::ADMIN});
        addRemote(3);
        events.clear();
        owner.calls.clear();
        log.clear();
    }

    static MediaFlags flags(bool audio, bool video) {
        MediaFlags result;
        result.audio = audio;
        result.video = video;
        return result;
    }

    static MuteStates audioMuted() {
        MuteStates states;
        states.audio = MuteState::MUTE;
        return states;
    }

    const ParticipantKeyCommon admin = ParticipantKeyCommon(user(2));
};

TEST_F(AdminMuteTest, OneParticipantScenario) {
    setUpCall();
    feedScenario("media_mute_one.jsonl");

    ASSERT_EQ(events.names(), (Names{"ParticipantUpdated", "ParticipantUpdated", "MediaDisabled", "ParticipantUpdated",
                                     "MediaAllowed"}));
    const auto& other = events.at<events::ParticipantUpdated>(0).state;
    EXPECT_EQ(other.key, ParticipantKeyCommon(user(3)));
    EXPECT_EQ(other.muteStates.audio, MuteState::MUTE_PERMANENT);
    EXPECT_FALSE(other.mediaAllowed[0]);
    EXPECT_TRUE(other.mediaAllowed[1]);

    EXPECT_TRUE(events.at<events::ParticipantUpdated>(1).state.audioEnabled)
        << "the transport has not reported the microphone off yet";
    const auto& disabled = events.at<events::MediaDisabled>(2);
    EXPECT_EQ(disabled.muteStates, audioMuted());
    EXPECT_EQ(disabled.initiator, admin);
    EXPECT_FALSE(disabled.byMuteAll);
    EXPECT_FALSE(disabled.roomId);

    const auto& allowed = events.at<events::MediaAllowed>(4);
    EXPECT_EQ(allowed.media, flags(true, false));
    EXPECT_EQ(allowed.initiator, admin);
    EXPECT_TRUE(allowed.requested);
    EXPECT_FALSE(allowed.byMuteAll);

    EXPECT_EQ(owner.calls,
              (Calls{"change-media-settings", "microphone=off", "change-media-settings", "microphone=off"}));
    EXPECT_EQ(owner.mediaSettingsRequests.back().first.mediaSettings.isAudioEnabled, true)
        << "the server hears what the transport sends";
    EXPECT_FALSE(model.mediaFlags().microphone);
    EXPECT_TRUE(model.mediaFlags().camera) << "the room mute waits for the room";

    const auto& self = model.getSelfData();
    ASSERT_EQ(self.roomOverrides.count(9), 1u);
    EXPECT_EQ(self.roomOverrides.at(9).muteStates, muted(MediaType::VIDEO, Mute::MUTE));
    EXPECT_EQ(self.participant.muteStates, signaling::MuteStates{});
    EXPECT_EQ(self.participant.unmuteOptions, std::vector{MediaType::AUDIO});
    EXPECT_EQ(model.getParticipantMap().at(user(3)).participant.unmuteOptions, std::vector<MediaType>{});

    // The transport reports the microphone off; the one-time permission then
    // lets the user speak once more.
    model.onMicrophoneStateChanged(false);
    owner.calls.clear();
    model.setMicrophoneEnabled(true);
    EXPECT_EQ(owner.calls, Calls{"microphone=on"});
    EXPECT_TRUE(model.getSelfData().participant.unmuteOptions->empty());
}

TEST_F(AdminMuteTest, EverybodyScenario) {
    setUpCall();
    auto& third = record(user(3)).participant;
    third.muteStates = muted(MediaType::AUDIO, Mute::MUTE);
    third.unmuteOptions = std::vector{MediaType::VIDEO};
    feedScenario("media_mute_all.jsonl");

    ASSERT_EQ(events.names(),
              (Names{"ConversationMuteStatesUpdated", "ParticipantUpdated", "MediaDisabled", "ParticipantUpdateBatch",
                     "ParticipantUpdated", "MediaAllowed", "ConversationMuteStatesUpdated", "ParticipantUpdated",
                     "ParticipantUpdateBatch", "MediaAllowed"}));
    const auto& muteAll = events.at<events::ConversationMuteStatesUpdated>(0);
    EXPECT_EQ(muteAll.muteStates, audioMuted());
    EXPECT_FALSE(muteAll.roomId);

    const auto& disabled = events.at<events::MediaDisabled>(2);
    EXPECT_EQ(disabled.muteStates, audioMuted());
    EXPECT_TRUE(disabled.byMuteAll);
    EXPECT_EQ(disabled.initiator, admin);

    const auto& batch = events.at<events::ParticipantUpdateBatch>(3);
    ASSERT_EQ(batch.size(), 2u) << "every other participant; the local one is announced on its own";
    for (const auto& state : batch.states) {
        EXPECT_NE(state.key, ParticipantKeyCommon(user(1)));
        EXPECT_EQ(state.muteStates, MuteStates{}) << "own mute states are cleared";
        EXPECT_FALSE(state.unmuteOptions[1]) << "and so are one-time permissions";
    }

    const auto& refused = events.at<events::MediaAllowed>(5);
    EXPECT_EQ(refused.media, flags(true, false)) << "the camera is muted for good";
    EXPECT_TRUE(refused.requested);
    EXPECT_TRUE(refused.byMuteAll);

    EXPECT_EQ(events.at<events::ConversationMuteStatesUpdated>(6).muteStates, MuteStates{});
    const auto& both = events.at<events::MediaAllowed>(9);
    EXPECT_EQ(both.media, flags(true, true)) << "own entries were cleared before the announcement";

    EXPECT_EQ(model.conversationMuteStates(), signaling::MuteStates{});
    EXPECT_FALSE(model.getParticipantMap().at(user(3)).participant.muteStates);
    EXPECT_FALSE(model.getParticipantMap().at(user(3)).participant.unmuteOptions);
    EXPECT_FALSE(model.getSelfData().participant.muteStates);
    EXPECT_FALSE(model.mediaFlags().microphone);
    EXPECT_TRUE(model.mediaFlags().camera);
    EXPECT_EQ(owner.calls,
              (Calls{"change-media-settings", "microphone=off", "change-media-settings", "microphone=off"}));
}

TEST_F(AdminMuteTest, TheActingAdministratorKeepsItsOwnState) {
    setUpCall();
    model.getSelfData().participant.roles = std::vector{Role::ADMIN};
    model.getSelfData().participant.muteStates = muted(MediaType::VIDEO, Mute::MUTE);
    feeder.feed(muteJson(R"("adminId":"u1","muteStates":{"AUDIO":"MUTE"},"mediaOptions":["AUDIO"],)"
                         R"("stateUpdated":true,"muteAll":true)"));

    EXPECT_EQ(events.names(), (Names{"ConversationMuteStatesUpdated", "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ParticipantUpdateBatch>(1).size(), 2u);
    EXPECT_TRUE(model.mediaFlags().microphone);
    EXPECT_EQ(model.getSelfData().participant.muteStates, muted(MediaType::VIDEO, Mute::MUTE));
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(AdminMuteTest, MuteOfTheLocalUserSwitchesOffEvenAnAdministrator) {
    setUpCall();
    model.getSelfData().participant.roles = std::vector{Role::ADMIN};
    feeder.feed(muteJson(R"("adminId":"u2","participantId":"u1","muteStates":{"AUDIO":"MUTE"},)"
                         R"("mediaOptions":["AUDIO"],"stateUpdated":true)"));
    EXPECT_FALSE(model.mediaFlags().microphone);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "microphone=off"}));
    EXPECT_EQ(events.names(), (Names{"ParticipantUpdated", "MediaDisabled"}));
}

TEST_F(AdminMuteTest, MuteAllInARoomConcernsItsMembers) {
    setUpCall();
    addRoom(9);
    enterRoom(user(1), 9);
    enterRoom(user(3), 9);
    record(user(3)).roomOverrides[9].unmuteOptions = std::vector{MediaType::VIDEO};
    record(user(2)).roomOverrides[4].unmuteOptions = std::vector{MediaType::VIDEO};
    events.clear();

    feeder.feed(muteJson(R"("adminId":"u2","muteStates":{"VIDEO":"MUTE_PERMANENT"},"mediaOptions":["VIDEO"],)"
                         R"("stateUpdated":true,"muteAll":true,"roomId":9)"));
    ASSERT_EQ(events.names(), (Names{"ConversationMuteStatesUpdated", "ParticipantUpdated", "MediaDisabled",
                                     "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ConversationMuteStatesUpdated>(0).roomId, RoomId{9});
    const auto& disabled = events.at<events::MediaDisabled>(2);
    EXPECT_EQ(disabled.muteStates.video, MuteState::MUTE_PERMANENT);
    EXPECT_EQ(disabled.roomId, RoomId{9});
    EXPECT_TRUE(disabled.byMuteAll);
    EXPECT_FALSE(model.mediaFlags().camera);
    EXPECT_EQ(model.muteStatesFor(9), muted(MediaType::VIDEO, Mute::MUTE_PERMANENT));
    EXPECT_EQ(model.conversationMuteStates(), signaling::MuteStates{}) << "the main conversation is not touched";
    EXPECT_EQ(model.getParticipantMap().at(user(3)).roomOverrides.count(9), 0u);
    EXPECT_EQ(model.getParticipantMap().at(user(2)).roomOverrides.count(4), 1u) << "other rooms keep theirs";

    // A room the model does not know: the conversation's states take it,
    // and the room id is still reported.
    events.clear();
    owner.calls.clear();
    feeder.feed(muteJson(R"("adminId":"u2","muteStates":{"AUDIO":"MUTE"},"mediaOptions":["AUDIO"],)"
                         R"("stateUpdated":true,"muteAll":true,"roomId":12)"));
    EXPECT_EQ(events.names(), (Names{"ConversationMuteStatesUpdated", "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ConversationMuteStatesUpdated>(0).roomId, RoomId{12});
    EXPECT_EQ(model.conversationMuteStates(), muted(MediaType::AUDIO, Mute::MUTE));
    EXPECT_TRUE(model.mediaFlags().microphone) << "the local user is in room 9, not 12";
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(AdminMuteTest, RestrictedLocalUserGetsNoMediaEvents) {
    setUpCall();
    model.getSelfData().participant.restricted = true;
    feeder.feed(muteJson(R"("adminId":"u2","muteStates":{"AUDIO":"MUTE"},"mediaOptions":["AUDIO"],)"
                         R"("stateUpdated":true)"));
    feeder.feed(muteJson(R"("adminId":"u2","requestedMedia":["AUDIO"],"unmute":true)"));
    feeder.feed(muteJson(R"("adminId":"u2","muteStates":{"AUDIO":"MUTE"},"mediaOptions":["AUDIO"],)"
                         R"("stateUpdated":true,"muteAll":true)"));
    EXPECT_EQ(events.all<events::MediaDisabled>().size(), 0u);
    EXPECT_EQ(events.all<events::MediaAllowed>().size(), 0u);
    EXPECT_TRUE(model.mediaFlags().microphone) << "a waiting user's rules are not the conversation's";
    EXPECT_EQ(std::count(owner.calls.begin(), owner.calls.end(), "change-media-settings"), 0);
}

TEST_F(AdminMuteTest, UnmuteWithoutMediaAnnouncesNothing) {
    setUpCall();
    feeder.feed(muteJson(R"("adminId":"u2","unmute":true)"));
    feeder.feed(muteJson(R"("adminId":"u2","participantId":"u3","requestedMedia":["AUDIO"],"unmute":true)"));
    EXPECT_EQ(events.size(), 0u);

    feeder.feed(muteJson(R"("adminId":"u2","mediaOptions":["VIDEO"],"unmute":true)"));
    ASSERT_EQ(events.names(), Names{"MediaAllowed"});
    EXPECT_EQ(events.at<events::MediaAllowed>(0).media, flags(false, true));
    EXPECT_FALSE(events.at<events::MediaAllowed>(0).requested);
}

class AdminMuteKeyModeTest : public AdminMuteTest, public ::testing::WithParamInterface<std::uint8_t> {};

TEST_P(AdminMuteKeyModeTest, UnknownAdministratorIsTheEmptyKeyOfTheKeyMode) {
    owner.keyMode = GetParam();
    setUpCall();
    feeder.feed(muteJson(R"("adminId":"u77","requestedMedia":["AUDIO"],"unmute":true)"));
    ASSERT_EQ(events.names(), Names{"MediaAllowed"});
    const auto& initiator = events.at<events::MediaAllowed>(0).initiator;
    switch (GetParam()) {
        case 0:
            EXPECT_EQ(initiator, ParticipantKeyCommon(ParticipantKeyInternal{}));
            break;
        case 1:
            EXPECT_EQ(initiator, ParticipantKeyCommon(ParticipantKeyExternal{}));
            break;
        case 2:
            EXPECT_EQ(initiator, ParticipantKeyCommon(ParticipantKeyOrbo{}));
            break;
        default:
            EXPECT_EQ(initiator, ParticipantKeyCommon{});
            break;
    }
    EXPECT_EQ(log.countContaining("Received mute-participant for non-existing"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Modes, AdminMuteKeyModeTest, ::testing::Values(0, 1, 2, 7));

TEST_F(AdminMuteTest, BadInputIsLoggedAndLeavesTheModelSound) {
    setUpCall();
    feedScenario("media_mute_bad_input.jsonl");

    EXPECT_EQ(log.countContaining("Received mute-participant for non-existing"), 2u) << "u99 and the administrator u98";
    EXPECT_EQ(log.countContaining("Received mute-participant with invalid CompositeEntityId: 'x!'"), 1u);
    EXPECT_GE(unknownMediaReports(), 3u) << "every use of a medium this client cannot name is reported";

    ASSERT_EQ(events.names(), (Names{"ParticipantUpdated", "ParticipantUpdated", "MediaDisabled"}));
    EXPECT_EQ(events.at<events::ParticipantUpdated>(0).state.key, ParticipantKeyCommon(user(3)));
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(0).state.unmuteOptions[1]);
    EXPECT_EQ(events.at<events::MediaDisabled>(2).muteStates, MuteStates{}) << "nothing it could name";
    EXPECT_TRUE(model.mediaFlags().microphone) << "a soft mute of a medium not named switches nothing off";
    EXPECT_EQ(owner.calls, Calls{"change-media-settings"});
    EXPECT_EQ(model.getParticipantMap().size(), 3u);
    EXPECT_EQ(model.getParticipantMap().at(user(3)).participant.muteStates, muted(MediaType::AUDIO, Mute::MUTE));
    EXPECT_TRUE(log.countContaining("force-media-settings-change") >= 1u);
}

}  // namespace
}  // namespace vadiz
