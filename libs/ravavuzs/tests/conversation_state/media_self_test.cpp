// The local user's media: switches that reach the transport only within the
// permissions, the transport's reports that are told to the server and the
// application, the re-checks that switch media off, the own-state setters,
// and the application's request for every participant's state.

#include <gtest/gtest.h>

#include "media_fixture.h"

namespace vadiz {
namespace {

using test::MediaFixture;
using Role = signaling::ParticipantRole;
using Mute = signaling::ConversationMuteState;
using signaling::MediaType;
using Calls = std::vector<std::string>;

class SelfMediaTest : public MediaFixture {
protected:
    const ParticipantState& lastSelfUpdate() {
        const auto all = events.all<events::ParticipantUpdated>();
        EXPECT_FALSE(all.empty());
        m_last = all.back().state;
        return m_last;
    }

    const signaling::MediaSettings& lastMediaCommand() const {
        return owner.mediaSettingsRequests.back().first.mediaSettings;
    }

private:
    ParticipantState m_last;
};

TEST_F(SelfMediaTest, MicrophoneSwitchReachesTheTransportOnlyWithPermission) {
    initSelf();
    model.setMicrophoneEnabled(true);
    EXPECT_EQ(owner.calls, Calls{"microphone=on"});
    EXPECT_TRUE(model.mediaFlags().microphone);
    EXPECT_EQ(model.getSelfData().participant.mediaSettings.isAudioEnabled, true);
    EXPECT_FALSE(model.appliedMediaFlags().microphone) << "only the transport's report changes it";
    EXPECT_EQ(events.size(), 0u) << "nothing is published before the transport reports";

    // Switching off always works; the transport never switched on, so it is
    // not asked.
    owner.calls.clear();
    model.setConversationMuteStates(muted(MediaType::AUDIO, Mute::MUTE_PERMANENT), false);
    model.setMicrophoneEnabled(false);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(model.getSelfData().participant.mediaSettings.isAudioEnabled, false);

    log.clear();
    model.setMicrophoneEnabled(true);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_FALSE(model.mediaFlags().microphone);
    EXPECT_TRUE(log.contains(spdlog::level::warn, "Enabling microphone is NOT allowed due to conversation mute state"));
    EXPECT_TRUE(log.contains(spdlog::level::warn, "Tried to enable microphone without permission"));
}

TEST_F(SelfMediaTest, OneTimePermissionIsUsedUpByTheFirstSwitch) {
    initSelf();
    model.setConversationMuteStates(muted(MediaType::AUDIO, Mute::MUTE_PERMANENT), false);
    model.getSelfData().participant.unmuteOptions = std::vector{MediaType::AUDIO};
    model.setMicrophoneEnabled(true);
    model.setMicrophoneEnabled(false);
    model.setMicrophoneEnabled(true);
    EXPECT_EQ(owner.calls, Calls{"microphone=on"}) << "the second attempt falls through to the mute state";
    EXPECT_FALSE(model.mediaFlags().microphone);
}

TEST_F(SelfMediaTest, TransportReportsArePublishedAndSteeredBack) {
    initSelf();
    auto& self = model.getSelfData().participant.mediaSettings;
    self.isDataEnabled = true;
    self.audioBitrateBps = 32000;
    self.videoBitrateBps = 900000;
    model.setMicrophoneEnabled(true);
    owner.calls.clear();

    model.onMicrophoneStateChanged(true);
    EXPECT_TRUE(owner.calls == Calls{"change-media-settings"});
    EXPECT_TRUE(lastSelfUpdate().audioEnabled);
    signaling::MediaSettings expected;
    expected.isAudioEnabled = true;
    expected.isVideoEnabled = false;
    expected.isDataEnabled = true;
    expected.isScreenSharingEnabled = false;
    expected.isFastScreenSharingEnabled = false;
    expected.isAudioSharingEnabled = false;
    expected.isAnimojiEnabled = false;
    expected.audioBitrateBps = 32000;
    expected.videoBitrateBps = 900000;
    EXPECT_EQ(lastMediaCommand(), expected);
    EXPECT_FALSE(owner.mediaSettingsRequests.back().second.onResponse) << "the reply is not awaited";

    // The transport switched the camera on by itself: the server hears the
    // truth, and the transport is told to switch it off again.
    owner.calls.clear();
    model.onCameraStateChanged(true);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "camera=off"}));
    EXPECT_EQ(lastMediaCommand().isVideoEnabled, true) << "applied, not wanted";
    EXPECT_TRUE(lastSelfUpdate().videoEnabled);

    // The microphone went off under the user: switched on again, after a
    // fresh permission check.
    owner.calls.clear();
    log.clear();
    model.onMicrophoneStateChanged(false);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "microphone=on", "camera=off"}));
    EXPECT_EQ(log.countContaining("Enabling microphone is allowed"), 1u);

    // A microphone reported on while the user wants it off is switched off
    // without asking permissions.
    model.setMicrophoneEnabled(false);
    owner.calls.clear();
    log.clear();
    model.onMicrophoneStateChanged(true);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "microphone=off", "camera=off"}));
    EXPECT_EQ(log.countContaining("Enabling"), 0u);
}

TEST_F(SelfMediaTest, ScreencastReportsChooseTheFastOrPlainSwitch) {
    initSelf();
    model.setMediaEnabled(true, true, std::nullopt, std::nullopt, std::nullopt);
    owner.calls.clear();

    model.onScreencastStateChanged(true, false);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "fastScreencast=on"}));
    owner.calls.clear();
    model.onScreencastStateChanged(true, true);
    EXPECT_EQ(owner.calls, Calls{"change-media-settings"});

    model.setMediaEnabled(false, false, std::nullopt, std::nullopt, std::nullopt);
    owner.calls.clear();
    model.onScreencastStateChanged(true, true);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "screencast=off"}));

    // The same choice when the local switches are pushed.
    owner.calls.clear();
    model.setMediaEnabled(true, true, std::nullopt, std::nullopt, std::nullopt);
    model.applyScreencastToTransport();
    model.applyMediaFlagsToTransport();
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings"})) << "wanted equals reported";
    model.onScreencastStateChanged(true, false);
    owner.calls.clear();
    model.applyScreencastToTransport();
    EXPECT_EQ(owner.calls, Calls{"fastScreencast=on"});
}

TEST_F(SelfMediaTest, SetMediaEnabledChangesOnlyWhatIsGiven) {
    initSelf();
    model.setMediaEnabled(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(owner.calls.empty());

    model.setMediaEnabled(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
    EXPECT_TRUE(model.mediaFlags().animoji);
    EXPECT_FALSE(model.mediaFlags().camera);
    EXPECT_EQ(model.getSelfData().participant.mediaSettings.isAnimojiEnabled, true);
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_TRUE(lastSelfUpdate().animojiEnabled);
    EXPECT_EQ(owner.calls, Calls{"change-media-settings"}) << "no transport switch and no permission check";
    EXPECT_EQ(lastMediaCommand().isAnimojiEnabled, true);
}

TEST_F(SelfMediaTest, RestrictedSelfIsAnnouncedButNotSentToTheServer) {
    initSelf();
    model.getSelfData().participant.restricted = true;
    model.onCameraStateChanged(false);
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(SelfMediaTest, ResyncSwitchesOffUnderAnyMuteEntryEvenForAnAdmin) {
    initSelf(user(1), true, true);
    model.getSelfData().participant.roles = std::vector{Role::ADMIN};
    model.setConversationMuteStates(muted(MediaType::VIDEO, Mute::MUTE), false);
    model.getSelfData().participant.muteStates = muted(MediaType::AUDIO, Mute::MUTE);
    events.clear();

    model.resyncSelfMuteState();
    EXPECT_FALSE(model.mediaFlags().microphone);
    EXPECT_FALSE(model.mediaFlags().camera);
    EXPECT_EQ(owner.calls, (Calls{"change-media-settings", "microphone=off", "camera=off"}));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "MediaDisabled"}));
    const auto& disabled = events.at<events::MediaDisabled>(1);
    EXPECT_EQ(disabled.muteStates.audio, MuteState::MUTE);
    EXPECT_EQ(disabled.muteStates.video, MuteState::MUTE);
    EXPECT_FALSE(disabled.byMuteAll) << "an own entry was among the causes";
    EXPECT_EQ(disabled.initiator, ParticipantKeyCommon{});
    EXPECT_FALSE(disabled.roomId);
    EXPECT_EQ(model.getSelfData().participant.mediaSettings.isVideoEnabled, false);

    // Nothing left to switch off: still published, no MediaDisabled; the
    // transport has reported both media off meanwhile.
    model.onMicrophoneStateChanged(false);
    model.onCameraStateChanged(false);
    events.clear();
    owner.calls.clear();
    model.resyncSelfMuteState();
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_EQ(owner.calls, Calls{"change-media-settings"});
}

TEST_F(SelfMediaTest, ResyncInARoomBlamesTheRoomRule) {
    initSelf(user(1), false, true);
    addRoom(7, muted(MediaType::VIDEO, Mute::MUTE_PERMANENT));
    enterRoom(user(1), 7);
    model.setHandState(true);
    events.clear();

    model.resyncSelfMuteState();
    ASSERT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "MediaDisabled"}));
    const auto& disabled = events.at<events::MediaDisabled>(1);
    EXPECT_TRUE(disabled.byMuteAll);
    EXPECT_EQ(disabled.muteStates.video, MuteState::MUTE_PERMANENT);
    EXPECT_FALSE(disabled.muteStates.audio);
    EXPECT_EQ(disabled.roomId, RoomId{7});
    EXPECT_EQ(model.getSelfData().participant.participantState->state.at("hand"), "1");
}

// The re-check after the server described the local participant again.
enum class Roles { NONE, ADMIN, CREATOR };

struct AdjustCase {
    const char* name;
    Roles roles;
    std::optional<Mute> conversation;
    bool allowSoftMute;
    std::optional<bool> serverAudio;
    bool microphone;
    bool switchedOff;
};

class AdjustMediaSettingsTest : public MediaFixture, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustMediaSettingsTest, SwitchesOffWhatIsNoLongerAllowed) {
    const auto& c = GetParam();
    initSelf(user(1), c.microphone, false);
    if (c.roles != Roles::NONE) {
        model.getSelfData().participant.roles = std::vector{c.roles == Roles::ADMIN ? Role::ADMIN : Role::CREATOR};
    }
    if (c.conversation) model.setConversationMuteStates(muted(MediaType::AUDIO, *c.conversation), false);
    events.clear();
    log.clear();

    signaling::MediaSettings server;
    server.isAudioEnabled = c.serverAudio;
    const auto disabled = model.adjustMediaSettings(c.allowSoftMute, &server);
    EXPECT_EQ(disabled.audio, c.switchedOff);
    EXPECT_FALSE(disabled.video || disabled.screenSharing || disabled.movieSharing || disabled.audioSharing);
    EXPECT_EQ(model.mediaFlags().microphone, c.microphone && !c.switchedOff);
    EXPECT_EQ(events.size(), 0u);
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(log.countContaining("Adjusting media settings"), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AdjustMediaSettingsTest,
    ::testing::Values(AdjustCase{"strict_soft_mute", Roles::NONE, Mute::MUTE, false, std::nullopt, true, true},
                      AdjustCase{"server_reports_on", Roles::NONE, Mute::MUTE, false, true, true, false},
                      AdjustCase{"server_reports_off", Roles::NONE, Mute::MUTE_PERMANENT, true, false, true, true},
                      AdjustCase{"soft_mute_allowed", Roles::NONE, Mute::MUTE, true, std::nullopt, true, false},
                      AdjustCase{"already_off", Roles::NONE, Mute::MUTE_PERMANENT, false, std::nullopt, false, false},
                      AdjustCase{"admin_keeps", Roles::ADMIN, Mute::MUTE_PERMANENT, false, std::nullopt, true, false},
                      AdjustCase{"creator_keeps", Roles::CREATOR, Mute::MUTE, false, false, true, false},
                      AdjustCase{"nothing_muted", Roles::NONE, std::nullopt, false, false, true, false}),
    [](const ::testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

TEST_F(SelfMediaTest, AdjustmentInARoomTheModelForgotUsesTheConversationRule) {
    initSelf(user(1), true, true);
    enterRoom(user(1), 7);  // room 7 is not (or no longer) known
    model.setConversationMuteStates(muted(MediaType::VIDEO, Mute::MUTE_PERMANENT), false);
    const auto disabled = model.adjustMediaSettings(true, nullptr);
    EXPECT_TRUE(disabled.video);
    EXPECT_FALSE(disabled.audio);
    EXPECT_TRUE(model.mediaFlags().microphone);
}

TEST_F(SelfMediaTest, HandAndDrawAttentionArePublishedWithTheStateMap) {
    initSelf();
    model.setHandState(true);
    const auto& state = model.getSelfData().participant.participantState;
    ASSERT_TRUE(state);
    EXPECT_EQ(state->state, (std::map<std::string, std::string>{{"hand", "1"}}));
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_TRUE(lastSelfUpdate().handRaised);
    ASSERT_EQ(owner.participantStateRequests.size(), 1u);
    EXPECT_FALSE(owner.participantStateRequests[0].first.participantId);
    EXPECT_EQ(owner.participantStateRequests[0].first.participantState.state.at("hand"), "1");

    model.setDrawAttentionState(true);
    model.setHandState(false);
    EXPECT_EQ(model.getSelfData().participant.participantState->state,
              (std::map<std::string, std::string>{{"drat", "1"}, {"hand", "0"}}));
    EXPECT_FALSE(lastSelfUpdate().handRaised);
    EXPECT_TRUE(lastSelfUpdate().drawAttention);
    EXPECT_EQ(owner.participantStateRequests.size(), 3u);
}

TEST_F(SelfMediaTest, RealtimeSpeechRecognitionAnnouncesOnlyChanges) {
    initSelf();
    model.setRealtimeASREnabled(false);
    model.setRealtimeASREnabled(true);
    model.setRealtimeASREnabled(true);
    model.setRealtimeASREnabled(false);
    EXPECT_EQ(events.names(), (std::vector<std::string>{"RealtimeASRStarted", "RealtimeASRStopped"}));
    EXPECT_FALSE(model.realtimeAsrEnabled());
}

// ---- the application's request for every participant ----

const char* const kConnection =
    R"({"type":"notification","notification":"connection","peerId":{"id":1,"type":"REMOTE"},"endpoint":"e",)"
    R"("isConcurrent":false,"conversation":{"id":"conv-1","state":"ACTIVE","topology":"SERVER",)"
    R"("participantsLimit":10,"participants":[{"id":1,"idType":"USER","state":"ACCEPTED","mediaSettings":{}},)"
    R"({"id":10,"idType":"USER","state":"ACCEPTED","mediaSettings":{}},{"id":11,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}]}})";

std::size_t batches(const test::EventLog& events) { return events.all<events::ParticipantUpdateBatch>().size(); }

TEST_F(SelfMediaTest, RequestsBeforeTheFirstSnapshotAreAnsweredOnceAfterIt) {
    initSelf();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(model.makeAllParticipantsBatch(), nullptr);
        model.deferParticipantUpdates();
    }
    EXPECT_TRUE(model.participantUpdatesPending());
    EXPECT_EQ(events.size(), 0u);

    feeder.feed(kConnection);
    ASSERT_FALSE(events.entries().empty());
    EXPECT_EQ(events.names().back(), "ParticipantUpdateBatch") << "the answer comes last";
    const auto answer = events.all<events::ParticipantUpdateBatch>().back();
    EXPECT_EQ(answer.size(), 3u) << "every participant, the local one included";
    EXPECT_FALSE(model.participantUpdatesPending());

    // From now on a request is answered at once, and only when asked.
    const auto before = batches(events);
    feeder.feed(kConnection);
    const auto afterSecondSnapshot = batches(events);
    model.deferParticipantUpdates();
    EXPECT_EQ(batches(events), afterSecondSnapshot + 1);
    EXPECT_GE(afterSecondSnapshot, before);
    const auto direct = model.makeAllParticipantsBatch();
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->size(), 3u);
}

TEST_F(SelfMediaTest, EnabledMediaNamesComeFromTheLocalRecord) {
    EXPECT_TRUE(model.getSelfEnabledMediaNames().empty()) << "no local participant yet";
    initSelf();
    auto& media = model.getSelfData().participant.mediaSettings;
    media.isAudioEnabled = true;
    media.isVideoEnabled.reset();
    media.isAnimojiEnabled = true;
    media.isFastScreenSharingEnabled = true;
    media.isAudioSharingEnabled = true;
    EXPECT_EQ(model.getSelfEnabledMediaNames(), (std::set<std::string>{"ANIMOJI", "MICROPHONE"}));
    media.isVideoEnabled = true;
    media.isScreenSharingEnabled = true;
    EXPECT_EQ(model.getSelfEnabledMediaNames(), (std::set<std::string>{"ANIMOJI", "CAMERA", "MICROPHONE", "SCREEN"}));
}

TEST_F(SelfMediaTest, StateFlagsWriteOnlyWhatIsKnown) {
    initSelf();
    signaling::Participant participant = test::makeParticipant(1);
    model.setParticipantStateFlags(participant);
    ASSERT_TRUE(participant.participantState);
    EXPECT_TRUE(participant.participantState->state.empty());

    model.setHandState(true);
    participant.participantState->state["drat"] = "1";
    model.setParticipantStateFlags(participant);
    EXPECT_EQ(participant.participantState->state,
              (std::map<std::string, std::string>{{"drat", "1"}, {"hand", "1"}}))
        << "an unknown flag keeps its earlier entry";

    model.setMediaEnabled(std::nullopt, std::nullopt, true, true, std::nullopt);
    model.writeMediaFlags(participant);
    EXPECT_EQ(participant.mediaSettings.isVideoEnabled, true);
    EXPECT_EQ(participant.mediaSettings.isAudioSharingEnabled, true);
    EXPECT_EQ(participant.mediaSettings.isAudioEnabled, false);
    EXPECT_FALSE(participant.mediaSettings.isDataEnabled) << "not a switch of the local user";
}

}  // namespace
}  // namespace vadiz
