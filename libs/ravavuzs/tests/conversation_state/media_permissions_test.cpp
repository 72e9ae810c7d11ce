// Who may switch which medium on: the decision table over roles, the
// participant's own and the room's or conversation's mute states and
// one-time unmute permissions; the conversation options, mute states,
// feature set and features-per-role table with their events.

#include <gtest/gtest.h>

#include "media_fixture.h"

namespace vadiz {
namespace {

using test::MediaFixture;
using Role = signaling::ParticipantRole;
using Mute = signaling::ConversationMuteState;
using signaling::MediaType;

constexpr RoomId kRoom = 5;

// One decision for the microphone of participant 10. `room` is the room's
// own mute state (room kRoom exists in the model); `inRoom` puts the
// participant inside it.
enum class Roles { NONE, EMPTY, ADMIN, CREATOR };

std::optional<std::vector<Role>> roleList(Roles roles) {
    switch (roles) {
        case Roles::NONE:
            return std::nullopt;
        case Roles::EMPTY:
            return std::vector<Role>{};
        case Roles::ADMIN:
            return std::vector{Role::ADMIN};
        case Roles::CREATOR:
            return std::vector{Role::CREATOR};
    }
    return std::nullopt;
}

struct DecisionCase {
    const char* name;
    Roles roles;
    bool restricted;
    std::optional<Mute> own;
    bool oneTime;
    std::optional<Mute> conversation;
    std::optional<Mute> room;
    bool inRoom;
    bool checkOneTime;
    bool checkRole;
    bool allowSoftMute;
    bool expected;
    // The one decision line, "" when none is written.
    const char* line;
};

constexpr bool T = true;
constexpr bool F = false;
constexpr Roles kNoRoles = Roles::NONE;
constexpr Roles kAdmin = Roles::ADMIN;
constexpr Roles kCreator = Roles::CREATOR;
constexpr Roles kEmptyRoles = Roles::EMPTY;

constexpr const char* kConvAllowed = "Enabling microphone is allowed due to conversation mute state";
constexpr const char* kConvRefused = "Enabling microphone is NOT allowed due to conversation mute state";
constexpr const char* kOwnAllowed = "Enabling microphone is allowed due to participant mute state";
constexpr const char* kOwnRefused = "Enabling microphone is NOT allowed due to participant mute state";
constexpr const char* kRoleAllowed = "Enabling microphone is allowed due to participant role";
constexpr const char* kOneTime = "Enabling microphone is allowed due to one-time unmute permission";

constexpr DecisionCase kDecisions[] = {
    // name                     roles      restr own               once conv                  room                  inRoom oneT role soft  exp  line
    {"nothing muted",            kNoRoles,  F, std::nullopt,       F, std::nullopt,         std::nullopt,         F, T, T, T, T, kConvAllowed},
    {"soft conversation mute",   kNoRoles,  F, std::nullopt,       F, Mute::MUTE,           std::nullopt,         F, T, T, T, T, kConvAllowed},
    {"soft mute, strict test",   kNoRoles,  F, std::nullopt,       F, Mute::MUTE,           std::nullopt,         F, T, T, F, F, kConvRefused},
    {"permanent conversation",   kNoRoles,  F, std::nullopt,       F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, F, kConvRefused},
    {"empty role list",          kEmptyRoles, F, std::nullopt,     F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, F, kConvRefused},
    {"admin beats permanent",    kAdmin,    F, std::nullopt,       F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, T, kRoleAllowed},
    {"creator beats permanent",  kCreator,  F, std::nullopt,       F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, T, kRoleAllowed},
    {"role not checked",         kCreator,  F, std::nullopt,       F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, F, T, F, kConvRefused},
    {"admin beats own permanent", kAdmin,   F, Mute::MUTE_PERMANENT, F, std::nullopt,       std::nullopt,         F, T, T, T, T, kRoleAllowed},
    {"admin, strict own mute",   kAdmin,    F, Mute::MUTE,         F, std::nullopt,         std::nullopt,         F, T, F, F, F, kOwnRefused},
    {"own soft mute",            kNoRoles,  F, Mute::MUTE,         F, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, T, kOwnAllowed},
    {"own soft mute, strict",    kNoRoles,  F, Mute::MUTE,         F, std::nullopt,         std::nullopt,         F, T, T, F, F, kOwnRefused},
    {"own permanent mute",       kNoRoles,  F, Mute::MUTE_PERMANENT, F, std::nullopt,       std::nullopt,         F, T, T, T, F, kOwnRefused},
    {"room permanent, inside",   kNoRoles,  F, std::nullopt,       F, std::nullopt,         Mute::MUTE_PERMANENT, T, T, T, T, F, kConvRefused},
    {"room free, conv permanent", kNoRoles, F, std::nullopt,       F, Mute::MUTE_PERMANENT, std::nullopt,         T, T, T, T, T, kConvAllowed},
    {"room permanent, outside",  kNoRoles,  F, std::nullopt,       F, std::nullopt,         Mute::MUTE_PERMANENT, F, T, T, T, T, kConvAllowed},
    {"one-time beats permanent", kNoRoles,  F, std::nullopt,       T, Mute::MUTE_PERMANENT, std::nullopt,         F, T, T, T, T, kOneTime},
    {"one-time beats own mute",  kNoRoles,  F, Mute::MUTE_PERMANENT, T, std::nullopt,       std::nullopt,         F, T, T, F, T, kOneTime},
    {"one-time not checked",     kNoRoles,  F, std::nullopt,       T, Mute::MUTE_PERMANENT, std::nullopt,         F, F, T, T, F, kConvRefused},
    {"restricted, silently",     kNoRoles,  T, Mute::MUTE_PERMANENT, F, Mute::MUTE_PERMANENT, std::nullopt,     F, T, T, F, T, ""},
};

class MediaDecisionTest : public MediaFixture, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(MediaDecisionTest, DecidesAndLogsOneLine) {
    const auto& c = GetParam();
    initSelf();
    auto& remote = addRemote(10, roleList(c.roles));
    remote.participant.restricted = c.restricted ? std::optional<bool>(true) : std::nullopt;
    if (c.own) remote.participant.muteStates = muted(MediaType::AUDIO, *c.own);
    if (c.oneTime) remote.participant.unmuteOptions = std::vector{MediaType::VIDEO, MediaType::AUDIO};
    model.setConversationMuteStates(c.conversation ? muted(MediaType::AUDIO, *c.conversation) : signaling::MuteStates{},
                                    false);
    addRoom(kRoom, c.room ? muted(MediaType::AUDIO, *c.room) : signaling::MuteStates{});
    remote.roomId = kRoom;
    remote.inRoom = c.inRoom;
    log.clear();

    const auto& scope = model.muteStatesFor(model.getCurrentRoomId(user(10)));
    EXPECT_EQ(ConversationState::isMediaAllowed(remote, scope, model.featuresPerRole(), MediaType::AUDIO,
                                                c.checkOneTime, c.checkRole, c.allowSoftMute, true),
              c.expected);
    const auto lines = log.texts();
    if (*c.line) {
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    } else {
        EXPECT_TRUE(lines.empty()) << lines.front();
    }

    // Asking does not use anything up, and the quiet form decides alike.
    log.clear();
    if (c.oneTime) {
        EXPECT_EQ(remote.participant.unmuteOptions->size(), 2u);
    }
    EXPECT_EQ(ConversationState::isMediaAllowed(remote, scope, model.featuresPerRole(), MediaType::AUDIO,
                                                c.checkOneTime, c.checkRole, c.allowSoftMute, false),
              c.expected);
    EXPECT_TRUE(log.texts().empty());
    if (c.checkOneTime && c.checkRole && c.allowSoftMute) {
        EXPECT_EQ(model.canParticipantEnableMedia(remote, MediaType::AUDIO), c.expected);
        EXPECT_EQ(model.toParticipantState(remote).mediaAllowed[0], c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MediaDecisionTest, ::testing::ValuesIn(kDecisions),
                         [](const ::testing::TestParamInfo<DecisionCase>& info) {
                             std::string name = info.param.name;
                             for (auto& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

class MediaPermissionsTest : public MediaFixture {};

TEST_F(MediaPermissionsTest, RoomOverrideDecidesOneTimeAndOwnMuteWithoutFallback) {
    initSelf();
    auto& remote = addRemote(10);
    addRoom(kRoom, muted(MediaType::AUDIO, Mute::MUTE_PERMANENT));
    enterRoom(user(10), kRoom);
    // Its own main-conversation permission does not count inside the room.
    remote.participant.unmuteOptions = std::vector{MediaType::AUDIO};
    remote.roomOverrides[kRoom].muteStates = std::nullopt;
    EXPECT_FALSE(model.canParticipantEnableMedia(remote, MediaType::AUDIO));

    remote.roomOverrides[kRoom].unmuteOptions = std::vector{MediaType::AUDIO};
    EXPECT_TRUE(model.canParticipantEnableMedia(remote, MediaType::AUDIO));

    // An override's own mute state comes before the room's.
    remote.roomOverrides[kRoom] = {muted(MediaType::VIDEO, Mute::MUTE), std::nullopt};
    EXPECT_TRUE(model.canParticipantEnableMedia(remote, MediaType::VIDEO));
    EXPECT_FALSE(ConversationState::isMediaAllowed(remote, model.muteStatesFor(kRoom), model.featuresPerRole(),
                                                   MediaType::VIDEO, true, true, false, false));
}

TEST_F(MediaPermissionsTest, SelfSwitchUsesUpTheOneTimePermission) {
    initSelf();
    model.setConversationMuteStates(muted(MediaType::VIDEO, Mute::MUTE_PERMANENT), false);
    model.getSelfData().participant.unmuteOptions = std::vector{MediaType::VIDEO, MediaType::VIDEO};
    log.clear();

    EXPECT_TRUE(model.canEnableCamera());
    EXPECT_EQ(model.getSelfData().participant.unmuteOptions->size(), 1u) << "one occurrence used up";
    EXPECT_TRUE(model.canEnableVideo(false));
    EXPECT_TRUE(model.getSelfData().participant.unmuteOptions->empty());
    EXPECT_FALSE(model.canEnableCamera()) << "falls through to the conversation mute state";

    EXPECT_EQ(log.countContaining("Enabling camera is allowed due to one-time unmute permission"), 2u);
    // Refusing the local user's own switch is worth a warning.
    EXPECT_TRUE(log.contains(spdlog::level::warn, "Enabling camera is NOT allowed due to conversation mute state"));
    EXPECT_TRUE(model.canEnableScreencast());
    EXPECT_TRUE(model.canEnableVideo(true));
    EXPECT_TRUE(model.canEnableMicrophone());
    EXPECT_TRUE(model.canEnableAudioSharing());
    EXPECT_TRUE(log.contains(spdlog::level::info, "Enabling audiocast is allowed due to conversation mute state"));
}

TEST_F(MediaPermissionsTest, MovieSharingFollowsTheFeaturePerRoleTable) {
    initSelf();
    auto& regular = addRemote(10);
    auto& admin = addRemote(11, std::vector{Role::ADMIN});
    regular.participant.unmuteOptions = std::vector{MediaType::MOVIE_SHARING};
    model.setFeaturesPerRole({{signaling::Feature::MOVIE_SHARE, {Role::ADMIN}}}, false);
    log.clear();

    const auto decide = [&](const ParticipantRecord& record, MediaType type) {
        return ConversationState::isMediaAllowed(record, model.conversationMuteStates(), model.featuresPerRole(), type,
                                                 true, true, true, true);
    };
    EXPECT_FALSE(decide(regular, MediaType::MOVIE_SHARING)) << "the feature step comes before one-time permissions";
    EXPECT_TRUE(decide(admin, MediaType::MOVIE_SHARING));
    EXPECT_TRUE(decide(regular, MediaType::AUDIO)) << "other media are not governed by MOVIE_SHARE";
    EXPECT_EQ(log.countContaining("Enabling movies is disallowed due to feature per role restriction"), 1u);

    // The local user's movie sharing is asked through the same rule.
    EXPECT_FALSE(model.trySelfMediaEnable(MediaType::MOVIE_SHARING));
}

TEST_F(MediaPermissionsTest, CanEnableMovieSharingDecidesForTheLocalUser) {
    initSelf();
    auto& self = model.getSelfData().participant;
    model.setFeaturesPerRole({{signaling::Feature::MOVIE_SHARE, {Role::ADMIN}}}, false);
    self.unmuteOptions = std::vector{MediaType::MOVIE_SHARING};
    log.clear();
    EXPECT_FALSE(model.canEnableMovieSharing()) << "a regular user, one-time permission or not";
    EXPECT_EQ(self.unmuteOptions->size(), 1u) << "the refusal did not use the permission up";
    self.unmuteOptions.reset();
    self.roles = std::vector{Role::ADMIN};
    EXPECT_TRUE(model.canEnableMovieSharing());
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Enabling movies is disallowed due to feature per role restriction",
                                                     "Enabling movies is allowed due to participant role"}));

    // Without the restriction the one-time permission decides once.
    model.setFeaturesPerRole({}, false);
    model.setConversationMuteStates(muted(MediaType::MOVIE_SHARING, Mute::MUTE_PERMANENT), false);
    self.roles.reset();
    self.unmuteOptions = std::vector{MediaType::MOVIE_SHARING};
    log.clear();
    EXPECT_TRUE(model.canEnableMovieSharing());
    EXPECT_TRUE(self.unmuteOptions->empty());
    EXPECT_FALSE(model.canEnableMovieSharing());
    EXPECT_TRUE(log.contains(spdlog::level::info, "Enabling movies is allowed due to one-time unmute permission"));
    EXPECT_TRUE(log.contains(spdlog::level::warn, "Enabling movies is NOT allowed due to conversation mute state"));
}

TEST_F(MediaPermissionsTest, AFeatureThisClientDoesNotKnowGovernsTheOtherMedia) {
    initSelf();
    auto& regular = addRemote(10);
    auto& creator = addRemote(11, std::vector{Role::CREATOR});
    feeder.feed(R"({"type":"notification","notification":"features-per-role-changed",)"
                R"("featuresPerRole":{"TELEPORT":["CREATOR"]}})");
    ASSERT_EQ(model.featuresPerRole().count(signaling::Feature::UNKNOWN), 1u);
    EXPECT_FALSE(model.canParticipantEnableMedia(regular, MediaType::AUDIO));
    EXPECT_TRUE(model.canParticipantEnableMedia(creator, MediaType::AUDIO));
    EXPECT_TRUE(model.canParticipantEnableMedia(regular, MediaType::MOVIE_SHARING));
    EXPECT_EQ(log.countContaining("On features-per-role-changed permissions change: unknown feature"), 1u);
    EXPECT_EQ(events.names(), std::vector<std::string>{"FeatureRolesChanged"});
    EXPECT_EQ(events.at<events::FeatureRolesChanged>(0).addParticipant, ParticipantRoles{});
}

TEST_F(MediaPermissionsTest, UnknownMediaTypeReportsAndFallsBack) {
    initSelf();
    ConversationState::MediaFlags flags;
    flags.microphone = true;
    bool& scratch = ConversationState::getMediaFlag(flags, MediaType::UNKNOWN);
    scratch = true;
    EXPECT_TRUE(flags.microphone);
    EXPECT_FALSE(flags.camera || flags.screencast || flags.movieSharing || flags.audioSharing);
    EXPECT_FALSE(ConversationState::getMediaFlag(flags, MediaType::UNKNOWN)) << "the scratch flag starts false";

    MediaFlags five;
    ConversationState::getMediaFlag(five, MediaType::UNKNOWN) = true;
    EXPECT_FALSE(five.any());

    signaling::MuteStates states = muted(MediaType::AUDIO, Mute::MUTE);
    ConversationState::getMuteState(states, MediaType::UNKNOWN) = Mute::MUTE_PERMANENT;
    EXPECT_EQ(states, muted(MediaType::AUDIO, Mute::MUTE));
    EXPECT_FALSE(ConversationState::getMuteState(std::as_const(states), MediaType::UNKNOWN).has_value());

    EXPECT_EQ(toDescription(MediaType::UNKNOWN), "unknown media source");
    EXPECT_EQ(toDescription(static_cast<MediaType>(9)), "unknown media source");
    EXPECT_EQ(toDescription(MediaType::AUDIO_SHARING), "audiocast");
    EXPECT_EQ(unknownMediaReports(), 6u) << "one report per UNKNOWN, none for a value past the table";
    // Each report names the accessor that was asked.
    EXPECT_EQ(log.countContaining("in function 'getMediaFlag'"), 3u);
    EXPECT_EQ(log.countContaining("in function 'getMuteState'"), 2u);

    // The rule itself falls back to "no restriction" for the medium it cannot name.
    log.clear();
    model.setConversationMuteStates(muted(MediaType::AUDIO, Mute::MUTE_PERMANENT), false);
    EXPECT_TRUE(model.canParticipantEnableMedia(model.getSelfData(), MediaType::UNKNOWN));
    EXPECT_GE(unknownMediaReports(), 1u);
}

TEST_F(MediaPermissionsTest, ParticipantRolesOfKnownAndUnknownKeys) {
    initSelf();
    addRemote(10, std::vector{Role::CREATOR, Role::ADMIN});
    addRemote(11);
    const auto roles = model.getParticipantRoles(user(10));
    ASSERT_TRUE(roles);
    EXPECT_TRUE(roles->admin);
    EXPECT_TRUE(roles->creator);
    EXPECT_FALSE(model.getParticipantRoles(user(11))) << "no role list";
    EXPECT_FALSE(model.getParticipantRoles(user(99)));
    EXPECT_TRUE(log.contains(spdlog::level::err, "Requested invalid participant key"));
}

// ---- options, mute states, feature set and roles ----

struct OptionsCase {
    const char* options;
    std::int32_t joinMode;
    bool requireAuth;
    bool feedback;
    bool recurring;
    bool asr;
};

class ConversationOptionsTest : public MediaFixture, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ConversationOptionsTest, NotificationAnnouncesTheWholeSet) {
    const auto& c = GetParam();
    initSelf();
    const std::string text =
        std::string(R"({"type":"notification","notification":"options-changed","options":)") + c.options + "}";
    feeder.feed(text);
    feeder.feed(text);  // an equal set is still announced: the notification forces it
    ASSERT_EQ(events.names(), (std::vector<std::string>{"ConversationOptionsUpdated", "ConversationOptionsUpdated"}));
    const auto& event = events.at<events::ConversationOptionsUpdated>(1);
    EXPECT_EQ(event.joinMode, c.joinMode);
    EXPECT_EQ(event.requireAuthToJoin, c.requireAuth);
    EXPECT_EQ(event.feedbackEnabled, c.feedback);
    EXPECT_EQ(event.recurring, c.recurring);
    EXPECT_EQ(event.asrEnabled, c.asr);
}

INSTANTIATE_TEST_SUITE_P(Options, ConversationOptionsTest,
                         ::testing::Values(OptionsCase{"[]", 0, false, false, false, false},
                                           OptionsCase{R"(["AUDIENCE_MODE"])", 1, false, false, false, false},
                                           OptionsCase{R"(["AUDIENCE_MODE","WAITING_HALL"])", 2, false, false, false,
                                                       false},
                                           OptionsCase{R"(["WAITING_HALL","WAITING_HALL"])", 2, false, false, false,
                                                       false},
                                           OptionsCase{R"(["REQUIRE_AUTH_TO_JOIN","FEEDBACK","RECURRING","ASR"])", 0,
                                                       true, true, true, true},
                                           OptionsCase{R"(["SOMETHING_NEW"])", 0, false, false, false, false}));

TEST_F(MediaPermissionsTest, ConversationMuteStatesAnnounceChangesOrWhenForced) {
    initSelf();
    const auto states = muted(MediaType::VIDEO, Mute::MUTE_PERMANENT);
    model.setConversationMuteStates(signaling::MuteStates{}, false);
    model.setConversationMuteStates(states, false);
    model.setConversationMuteStates(states, false);
    model.setConversationMuteStates(states, true);
    model.emitConversationMuteStatesUpdated(states, RoomId{4});

    const auto all = events.all<events::ConversationMuteStatesUpdated>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].muteStates.video, MuteState::MUTE_PERMANENT);
    EXPECT_FALSE(all[0].roomId);
    EXPECT_EQ(all[1].muteStates, all[0].muteStates) << "forced: announced although equal";
    EXPECT_EQ(all[2].roomId, RoomId{4});
    EXPECT_EQ(model.conversationMuteStates(), states);
}

TEST_F(MediaPermissionsTest, FeatureScenarioAnnouncesEveryRealChange) {
    initSelf();
    feedScenario("media_features.jsonl");

    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"FeatureSetChanged", "FeatureSetChanged", "FeatureSetChanged",
                                        "FeatureSetChanged", "FeatureRolesChanged", "FeatureRolesChanged",
                                        "FeatureRolesChanged", "FeatureRolesChanged", "FeatureRolesChanged"}));
    const auto sets = events.all<events::FeatureSetChanged>();
    EXPECT_EQ(sets[0].conversationId, "conv-1");
    EXPECT_TRUE(sets[0].movieShare && sets[0].asr);
    EXPECT_FALSE(sets[0].record || sets[0].addParticipant);
    EXPECT_TRUE(sets[1].movieShare && sets[1].asr) << "the order alone is a change";
    EXPECT_TRUE(sets[2].record) << "the unknown feature sets nothing";
    EXPECT_FALSE(sets[3].addParticipant || sets[3].record || sets[3].movieShare || sets[3].asr);
    EXPECT_EQ(log.countContaining("On feature-set-changed: unknown feature"), 1u);

    const auto roles = events.all<events::FeatureRolesChanged>();
    EXPECT_EQ(roles[0].movieShare, (ParticipantRoles{true, false}));
    EXPECT_EQ(roles[1].movieShare, (ParticipantRoles{true, true}));
    EXPECT_EQ(roles[2].movieShare, (ParticipantRoles{true, true})) << "the order of roles alone is a change";
    EXPECT_EQ(roles[3].record, (ParticipantRoles{true, false})) << "an unreadable role counts as ADMIN";
    EXPECT_EQ(roles[3].movieShare, ParticipantRoles{});
    EXPECT_EQ(roles[4].record, ParticipantRoles{}) << "an absent table clears it";
    EXPECT_TRUE(model.featuresPerRole().empty());
    EXPECT_TRUE(model.featureSet().empty());
}

TEST_F(MediaPermissionsTest, FirstSnapshotForcesLaterOnesOnlyAnnounceChanges) {
    initSelf();
    const std::string connection =
        R"({"type":"notification","notification":"connection","peerId":{"id":1,"type":"REMOTE"},)"
        R"("endpoint":"e","isConcurrent":false,"conversation":{"id":"conv-1","state":"ACTIVE","topology":"SERVER",)"
        R"("participantsLimit":10,"participants":[{"id":1,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}]}})";
    feeder.feed(connection);
    ASSERT_EQ(events.all<events::ConversationOptionsUpdated>().size(), 1u) << ::testing::PrintToString(log.texts());
    ASSERT_EQ(events.all<events::ConversationMuteStatesUpdated>().size(), 1u);
    EXPECT_EQ(events.all<events::ConversationMuteStatesUpdated>()[0].muteStates, MuteStates{});
    EXPECT_EQ(events.all<events::FeatureRolesChanged>().size(), 1u);
    EXPECT_TRUE(events.all<events::FeatureSetChanged>().empty()) << "the feature set has no force";

    events.clear();
    feeder.feed(connection);
    EXPECT_TRUE(events.all<events::ConversationOptionsUpdated>().empty());
    EXPECT_TRUE(events.all<events::ConversationMuteStatesUpdated>().empty());
    EXPECT_TRUE(events.all<events::FeatureRolesChanged>().empty());
}

}  // namespace
}  // namespace vadiz
