// The model as a whole: the local participant, the participant table and its
// reverse indexes, the public participant state and participant events, and
// the stream-key conversions.

#include <gtest/gtest.h>

#include <algorithm>

#include "model_fixture.h"
#include "vadiz/sdk_types/key_factory.h"

namespace vadiz {
namespace {

using test::ModelFixture;

signaling::Participant participant(std::int64_t id, std::optional<std::string> externalId = std::nullopt) {
    signaling::Participant p;
    p.id = id;
    p.idType = signaling::ParticipantType::USER;
    if (externalId) {
        p.externalId = signaling::ExternalId{*externalId, ExternalIdType::ORBO};
    }
    return p;
}

class ConversationModelTest : public ModelFixture {};

TEST_F(ConversationModelTest, InitSelfCreatesTheLocalRecordWithoutEvents) {
    model.initSelf("conv-7", user(5), 42, signaling::ExternalId{"900", ExternalIdType::ORBO}, true, false, false,
                   false, true);

    const auto& self = model.getSelfData();
    EXPECT_EQ(self.participant.id, 5);
    EXPECT_FALSE(self.participant.deviceIdx.has_value()) << "device 0 is not written";
    ASSERT_TRUE(self.participant.peerId);
    EXPECT_EQ(self.participant.peerId->id, 42);
    EXPECT_EQ(self.participant.mediaSettings.isAudioEnabled, true);
    EXPECT_EQ(self.participant.mediaSettings.isAnimojiEnabled, true);
    EXPECT_EQ(self.participant.mediaSettings.isAudioSharingEnabled, false);
    // The rest is the wire record's default form: the main flags present and
    // off, both bitrates present and 0.
    EXPECT_EQ(self.participant.mediaSettings.isVideoEnabled, false);
    EXPECT_EQ(self.participant.mediaSettings.isFastScreenSharingEnabled, false);
    EXPECT_EQ(self.participant.mediaSettings.audioBitrateBps, 0);
    EXPECT_EQ(self.participant.mediaSettings.videoBitrateBps, 0);
    EXPECT_FALSE(self.participant.mediaSettings.isDataEnabled);
    EXPECT_EQ(model.conversationId(), "conv-7");
    EXPECT_TRUE(model.appliedMediaFlags().microphone);
    EXPECT_EQ(events.size(), 0u);
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(ParticipantKeyExternal{"900", ExternalIdType::ORBO, 0})),
              user(5));
}

TEST_F(ConversationModelTest, MediaCommandBeforeTheFirstSnapshotCarriesTheBitrates) {
    initSelf();
    model.publishSelfMediaState(false);
    ASSERT_EQ(owner.mediaSettingsRequests.size(), 1u);
    const auto& media = owner.mediaSettingsRequests[0].first.mediaSettings;
    EXPECT_EQ(media.audioBitrateBps, 0);
    EXPECT_EQ(media.videoBitrateBps, 0);
}

TEST_F(ConversationModelTest, PlaceholderIsTheDefaultRecord) {
    initSelf();
    model.addParticipantPlaceholder(user(10), std::nullopt, signaling::ParticipantCallState::CALLED);
    const auto& media = model.getParticipantMap().at(user(10)).participant.mediaSettings;
    EXPECT_EQ(media.isScreenSharingEnabled, false);
    EXPECT_EQ(media.audioBitrateBps, 0);
}

TEST_F(ConversationModelTest, NetworkIsGoodAboveTheScoreThreshold) {
    struct Case {
        ParticipantRecord::NetworkQuality quality;
        bool good;
    };
    const Case cases[] = {
        {0, false},
        {30, false},
        {31, true},
        {ParticipantRecord::DirectSamples{5000.0F, 9.0F, 5000.0F, 9.0F}, true},
    };
    initSelf();
    model.storeChangedParticipant(participant(10));
    auto& record = const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(10)));
    for (const auto& c : cases) {
        record.networkQuality = c.quality;
        EXPECT_EQ(model.toParticipantState(record).networkGood, c.good) << "case " << (&c - cases);
    }
}

TEST_F(ConversationModelTest, InitSelfWithDeviceWritesIt) {
    initSelf(user(5, 3));
    EXPECT_EQ(model.getSelfData().participant.deviceIdx, 3);
}

TEST_F(ConversationModelTest, SelfDataBeforeInitThrows) {
    EXPECT_THROW(model.getSelfData(), std::out_of_range);
}

TEST_F(ConversationModelTest, ReverseIndexesKeepTheFirstOwner) {
    initSelf();
    model.storeChangedParticipant(participant(10, "abc"));
    model.storeChangedParticipant(participant(11, "abc"));
    model.storeChangedParticipant(participant(12, "123xyz"));

    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(ParticipantKeyExternal{"abc", ExternalIdType::ORBO, 0})),
              user(10));
    ParticipantKeyOrbo orbo;
    orbo.user = OrboUserId(std::int64_t{123});
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(orbo)), user(12)) << "leading digits make a numeric id";
    EXPECT_FALSE(model.toInternalKey(ParticipantKeyCommon(ParticipantKeyExternal{"zzz", ExternalIdType::ORBO, 0})));
    EXPECT_FALSE(model.toInternalKey(ParticipantKeyCommon{})) << "UNKNOWN gives the empty key";
}

TEST_F(ConversationModelTest, RoomFieldsSurviveAReplacement) {
    initSelf();
    std::unordered_set<ParticipantKeyInternal> changed;
    model.storeChangedParticipant(participant(10), &changed);
    EXPECT_EQ(changed, (std::unordered_set<ParticipantKeyInternal>{user(10)}));

    auto& record = const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(10)));
    record.roomId = 7;
    record.inRoom = true;
    record.roomOverrides[7].unmuteOptions = std::vector{signaling::MediaType::AUDIO};

    model.storeChangedParticipant(participant(10));
    const auto& stored = model.getParticipantMap().at(user(10));
    EXPECT_EQ(stored.roomId, 7);
    EXPECT_TRUE(stored.inRoom);
    EXPECT_EQ(stored.roomOverrides.size(), 1u);
    EXPECT_EQ(model.getCurrentRoomId(user(10)), 7);
    EXPECT_EQ(model.getCurrentRoomId(user(99)), 0) << "an unknown key falls back to the local user";
}

TEST_F(ConversationModelTest, ScreencastAndSeveralParticipantMetricsReportOnce) {
    initSelf();
    auto sharing = participant(10);
    sharing.mediaSettings.isScreenSharingEnabled = true;
    model.storeChangedParticipant(participant(10));
    model.storeChangedParticipant(sharing);
    model.storeChangedParticipant(sharing);
    model.storeChangedParticipant(participant(11));

    const auto codes = metricLog.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 5), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 7), 1);
}

TEST_F(ConversationModelTest, ParticipantStateFollowsTheRecord) {
    initSelf(user(1), true, false);
    auto remote = participant(10);
    remote.participantState = signaling::ParticipantStateRecord{{{"hand", "1"}, {"drat", "0"}}};
    remote.roles = std::vector{signaling::ParticipantRole::ADMIN};
    remote.restricted = true;
    signaling::MovieShareInfo movie;
    movie.movieId = 20;
    movie.source = signaling::MovieSource::MOVIE;
    signaling::MovieShareInfo stream;
    stream.movieId = 30;
    stream.source = signaling::MovieSource::STREAM;
    remote.movieShareInfos = std::vector{movie, stream};
    model.storeChangedParticipant(remote);

    const auto state = model.toParticipantState(model.getParticipantMap().at(user(10)));
    EXPECT_EQ(state.key, ParticipantKeyCommon(user(10)));
    EXPECT_TRUE(state.handRaised);
    EXPECT_FALSE(state.drawAttention);
    ASSERT_TRUE(state.roles);
    EXPECT_TRUE(state.roles->admin);
    EXPECT_FALSE(state.roles->creator);
    EXPECT_TRUE(state.restricted);
    EXPECT_FALSE(state.audioEnabled) << "no media settings means off";
    ASSERT_EQ(state.movieKeys.size(), 2u);
    EXPECT_EQ(state.movieKeys[0].source, 1) << "sorted by source";
    EXPECT_EQ(state.movieKeys[0].movieKey, MovieKeyCommon(MovieKeyInternal{30}));

    // The local participant shows what the transport reported.
    auto self = model.getSelfData().participant;
    self.mediaSettings.isAudioEnabled = false;
    model.storeChangedParticipant(self);
    EXPECT_TRUE(model.toParticipantState(model.getSelfData()).audioEnabled);
}

TEST_F(ConversationModelTest, RoomOverrideDecidesMuteStatesWithoutFallback) {
    initSelf();
    auto remote = participant(10);
    remote.muteStates.emplace().AUDIO = signaling::ConversationMuteState::MUTE;
    model.storeChangedParticipant(remote);
    auto& record = const_cast<ParticipantRecord&>(model.getParticipantMap().at(user(10)));
    record.roomId = 3;
    record.inRoom = true;
    record.roomOverrides[3].unmuteOptions = std::vector{signaling::MediaType::VIDEO};

    const auto state = model.toParticipantState(record);
    EXPECT_EQ(state.muteStates, MuteStates{});
    EXPECT_EQ(state.unmuteOptions, (std::array<bool, 5>{false, true, false, false, false}));

    record.inRoom = false;
    EXPECT_EQ(model.toParticipantState(record).muteStates.audio, MuteState::MUTE);
}

TEST_F(ConversationModelTest, HandFlagIsOnlyTheTextOne) {
    initSelf();
    auto remote = participant(10);
    remote.participantState = signaling::ParticipantStateRecord{{{"hand", "true"}}};
    model.storeChangedParticipant(remote);
    EXPECT_FALSE(model.toParticipantState(model.getParticipantMap().at(user(10))).handRaised);
}

TEST_F(ConversationModelTest, OneChangedKeyGivesOneUpdateSeveralGiveOneBatch) {
    initSelf();
    model.storeChangedParticipant(participant(10));
    model.storeChangedParticipant(participant(11));

    model.notifyParticipantsUpdated({});
    model.notifyParticipantsUpdated({user(10)});
    model.notifyParticipantsUpdated({user(10), user(99)});
    model.notifyParticipantsUpdated({user(10), user(11)});
    model.notifyParticipantsUpdated({user(98), user(99)});

    ASSERT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "ParticipantUpdateBatch",
                                                        "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ParticipantUpdateBatch>(1).size(), 1u) << "unknown keys are skipped";
    EXPECT_EQ(events.at<events::ParticipantUpdateBatch>(2).size(), 2u);
}

TEST_F(ConversationModelTest, KeysLeaveInTheClientsKeyForm) {
    initSelf();
    model.storeChangedParticipant(participant(10, "555"));
    const auto& record = model.getParticipantMap().at(user(10));

    struct Case {
        std::uint8_t mode;
        ParticipantKeyCommon expected;
    };
    ParticipantKeyOrbo orbo;
    orbo.user = OrboUserId(std::int64_t{555});
    const Case cases[] = {
        {0, user(10)},
        {1, ParticipantKeyExternal{"555", ExternalIdType::ORBO, 0}},
        {2, orbo},
        {3, ParticipantKeyCommon{}},
    };
    for (const auto& c : cases) {
        owner.keyMode = c.mode;
        EXPECT_EQ(model.toParticipantState(record).key, c.expected) << int(c.mode);
    }
}

// ---- stream keys ----

TEST_F(ConversationModelTest, CameraStreamKeysConvertBothWays) {
    initSelf();
    auto remote = participant(10, "555");
    remote.mediaSettings.isVideoEnabled = true;
    model.storeChangedParticipant(remote);

    const VideoStreamKeyInternal camera(VideoSourceType::CAMERA, user(10));
    owner.keyMode = 1;
    const auto common = model.toCommonVideoStreamKey(camera);
    ASSERT_TRUE(common.isExternal());
    EXPECT_EQ(common.external().participantKey.id, "555");
    EXPECT_EQ(model.toInternalVideoStreamKey(common), camera);
    EXPECT_TRUE(model.isCameraOn(user(10)));
    EXPECT_FALSE(model.isScreenSharingOn(user(10)));
}

TEST_F(ConversationModelTest, StreamsOfUnknownOwnersOrMoviesAreUnknown) {
    initSelf();
    model.storeChangedParticipant(participant(10));
    EXPECT_TRUE(model.toCommonVideoStreamKey(VideoStreamKeyInternal(VideoSourceType::CAMERA, user(99))).isEmpty());
    EXPECT_TRUE(model.toCommonVideoStreamKey(VideoStreamKeyInternal(VideoSourceType::MOVIE, user(10),
                                                                    MovieKeyInternal{5}))
                    .isEmpty())
        << "a movie the model does not know";
    EXPECT_EQ(model.toInternalVideoStreamKey(VideoStreamKeyInternal(VideoSourceType::MOVIE, user(10))),
              VideoStreamKeyInternal{})
        << "a movie stream without its movie";
    EXPECT_EQ(model.toInternalVideoStreamKey(
                  VideoStreamKeyExternal(VideoSourceType::CAMERA, ParticipantKeyExternal{"x", ExternalIdType::ORBO, 0})),
              VideoStreamKeyInternal{});
    EXPECT_FALSE(model.isSharingMovie(user(10), 5));
    EXPECT_TRUE(model.toCommonAudioStreamKey(AudioStreamKeyInternal(user(99), AudioSourceType::MICROPHONE))
                    .participantKey.isEmpty());
}

TEST_F(ConversationModelTest, KeyModeOutsideTheTableGivesUnknownStreams) {
    initSelf();
    model.storeChangedParticipant(participant(10));
    owner.keyMode = 3;
    EXPECT_TRUE(model.toCommonVideoStreamKey(VideoStreamKeyInternal(VideoSourceType::CAMERA, user(10))).isEmpty());
}

TEST_F(ConversationModelTest, MovieKeysInEachMode) {
    EXPECT_EQ(ConversationState::makeMovieKey(0, 7, std::nullopt), MovieKeyCommon(MovieKeyInternal{7}));
    EXPECT_EQ(ConversationState::makeMovieKey(1, 7, std::string("5_9")), MovieKeyCommon(MovieKeyExternal{"5_9"}));
    const auto orbo = ConversationState::makeMovieKey(2, 7, std::string("5_9"));
    ASSERT_TRUE(orbo.isOrbo());
    EXPECT_EQ(orbo.orbo().videoId, 9);
    EXPECT_TRUE(ConversationState::makeMovieKey(9, 7, std::nullopt).isEmpty());
}

TEST_F(ConversationModelTest, DecorativeKeys) {
    signaling::Participant p = participant(10);
    p.decorativeUserId = "u77:d2";
    p.decorativeExternalUserId = signaling::ExternalId{"88", ExternalIdType::ORBO};
    EXPECT_EQ(ConversationState::makeDecorativeKey(0, p), ParticipantKeyCommon(user(77, 2)));
    EXPECT_EQ(ConversationState::makeDecorativeKey(1, p),
              ParticipantKeyCommon(ParticipantKeyExternal{"88", ExternalIdType::ORBO, 0}));
    p.decorativeUserId = "garbage";
    EXPECT_EQ(ConversationState::makeDecorativeKey(0, p), ParticipantKeyCommon(ParticipantKeyInternal{}));
}

TEST(ConversationMediaNameTest, NamesOfMediaTypes) {
    EXPECT_EQ(ConversationState::mediaName(signaling::MediaType::AUDIO), "microphone");
    EXPECT_EQ(ConversationState::mediaName(signaling::MediaType::AUDIO_SHARING), "audiocast");
    EXPECT_EQ(ConversationState::mediaName(static_cast<signaling::MediaType>(6)), "unknown media source");
}

}  // namespace
}  // namespace vadiz
