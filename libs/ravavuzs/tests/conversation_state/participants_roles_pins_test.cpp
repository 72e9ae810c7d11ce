// Roles granted and revoked (a demoted admin loses its room assignment),
// the one pinned participant of the call, and reactions from feedback.

#include <gtest/gtest.h>

#include "participants_fixture.h"

namespace vadiz {
namespace {

using test::ParticipantsFixture;
using Role = signaling::ParticipantRole;
using Roles = std::vector<Role>;

class RolesPinsReactionsTest : public ParticipantsFixture {
protected:
    // u10 with `roles`, assigned to and inside room `room` (0: none).
    void addWithRoles(std::optional<Roles> roles, RoomId room) {
        auto p = remote(10);
        p.roles = std::move(roles);
        model.storeChangedParticipant(p);
        if (room != kMainRoomId) {
            mutableRecord(10).roomId = room;
            mutableRecord(10).inRoom = true;
            ParticipantsProbe::rooms(model)[room].participants.insert(user(10));
        }
    }
};

TEST_F(RolesPinsReactionsTest, GrantAndRevokeWithDemotion) {
    struct Case {
        const char* name;
        std::optional<Roles> before;
        Roles given;
        bool revoke;
        std::optional<Roles> after;
        std::size_t updates;
        bool reset;
    };
    const Case cases[] = {
        {"grant to a participant without roles", std::nullopt, {Role::ADMIN}, false, Roles{Role::ADMIN}, 1, false},
        {"grant nothing to an admin", Roles{Role::ADMIN}, {}, false, Roles{}, 2, true},
        {"grant creator to an admin", Roles{Role::ADMIN}, {Role::CREATOR}, false, Roles{Role::CREATOR}, 1, false},
        {"grant the same again", Roles{Role::ADMIN}, {Role::ADMIN}, false, Roles{Role::ADMIN}, 1, false},
        {"revoke creator of creator+admin", Roles{Role::CREATOR, Role::ADMIN}, {Role::CREATOR}, true,
         Roles{Role::ADMIN}, 1, false},
        {"revoke one of two admins", Roles{Role::ADMIN, Role::ADMIN}, {Role::ADMIN}, true, Roles{Role::ADMIN}, 2,
         true},
        {"revoke the only creator", Roles{Role::CREATOR}, {Role::CREATOR}, true, Roles{}, 1, false},
        {"revoke from absent roles", std::nullopt, {Role::ADMIN}, true, std::nullopt, 0, false},
        {"revoke a role not held", Roles{Role::ADMIN}, {Role::CREATOR}, true, Roles{Role::ADMIN}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticipantsProbe::participants(model).erase(user(10));
        ParticipantsProbe::rooms(model).clear();
        addWithRoles(c.before, 5);
        events.clear();

        model.setParticipantRoles(c.given, c.revoke, user(10));

        EXPECT_EQ(record(10).participant.roles, c.after);
        EXPECT_EQ(events.size(), c.updates);
        EXPECT_EQ(events.all<events::ParticipantUpdated>().size(), c.updates);
        EXPECT_EQ(record(10).roomId, c.reset ? 0 : 5);
        EXPECT_EQ(record(10).inRoom, !c.reset);
        EXPECT_EQ(ParticipantsProbe::rooms(model).at(5).participants.contains(user(10)), !c.reset);
        if (c.reset) {
            EXPECT_EQ(events.at<events::ParticipantUpdated>(1).state.roomId, 0);
            EXPECT_TRUE(logged("info: On setting participant roles: force assignment reset for key USER_#10 upon "
                               "demotion"));
        }
    }
}

TEST_F(RolesPinsReactionsTest, DemotionOutsideAnyRoomOnlyUpdates) {
    addWithRoles(Roles{Role::ADMIN}, kMainRoomId);
    model.setParticipantRoles({}, false, user(10));
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});

    model.setParticipantRoles({Role::ADMIN}, false, user(77));
    EXPECT_TRUE(logged("error: On setting participant roles: key USER_#77 not found"));
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(RolesPinsReactionsTest, RolesChangedReplacesTheListAndANewLocalAdminAsksForTheWaitingHall) {
    addWithRoles(Roles{Role::ADMIN}, 5);
    add(11);
    feeder.feedFile(test::scenarioDir() / "participants_roles.jsonl");

    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"ParticipantUpdated", "ParticipantUpdated", "ParticipantUpdated",
                                        "ParticipantUpdated", "ParticipantUpdated"}));
    EXPECT_EQ(updatedKeys(), (std::vector<ParticipantKeyCommon>{user(10), user(10), user(10), user(1), user(11)}));
    EXPECT_EQ(record(10).participant.roles, Roles{}) << "an absent list counts as empty";
    EXPECT_EQ(record(10).roomId, 0);
    EXPECT_FALSE(ParticipantsProbe::rooms(model).at(5).participants.contains(user(10)));

    ASSERT_TRUE(model.getSelfData().participant.roles);
    EXPECT_EQ(*model.getSelfData().participant.roles, Roles{Role::ADMIN});
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(3).state.roles->admin);
    EXPECT_EQ(owner.calls, std::vector<std::string>{"get-waiting-hall"});

    EXPECT_EQ(record(11).participant.roles, Roles{Role::UNKNOWN}) << "an unknown role text reads as UNKNOWN";
    EXPECT_EQ(model.getRoleFlags(record(11)), (ParticipantRoles{false, false}));
    EXPECT_EQ(model.getRoleFlags(model.getSelfData()), (ParticipantRoles{true, false}));

    EXPECT_TRUE(logged("error: Received roles-changed for non-existing USER_#99"));
    EXPECT_TRUE(logged("error: Received roles-changed with invalid CompositeEntityId: '#99'"));
}

TEST_F(RolesPinsReactionsTest, RoleFlagsOfARecord) {
    add(10);
    EXPECT_EQ(model.getRoleFlags(record(10)), std::nullopt);
    mutableRecord(10).participant.roles = Roles{Role::CREATOR, Role::ADMIN};
    EXPECT_EQ(model.getRoleFlags(record(10)), (ParticipantRoles{true, true}));
}

TEST_F(RolesPinsReactionsTest, PinsAsTheServerAnnouncesThem) {
    add(10);
    add(11);
    feeder.feedFile(test::scenarioDir() / "participants_pins.jsonl");

    ASSERT_EQ(events.names(),
              (std::vector<std::string>{"ParticipantPinned", "ParticipantPinned", "ParticipantPinned"}));
    const auto& first = events.at<events::ParticipantPinned>(0);
    EXPECT_EQ(first.participant, ParticipantKeyCommon(user(10)));
    EXPECT_FALSE(first.unpin);
    EXPECT_TRUE(first.external);
    EXPECT_EQ(first.roomId, 11);
    EXPECT_EQ(events.at<events::ParticipantPinned>(1).participant, ParticipantKeyCommon(user(11)));
    EXPECT_EQ(events.at<events::ParticipantPinned>(1).roomId, 0);
    const auto& unpinned = events.at<events::ParticipantPinned>(2);
    EXPECT_EQ(unpinned.participant, ParticipantKeyCommon(ParticipantKeyInternal{})) << "nobody, not u11";
    EXPECT_TRUE(unpinned.unpin);
    EXPECT_FALSE(model.pinnedParticipant().has_value());

    EXPECT_TRUE(logged("error: Received pin-participant for non-existing USER_#99"));
    EXPECT_TRUE(logged("error: Received pin-participant with invalid CompositeEntityId: 'x11'"));
}

TEST_F(RolesPinsReactionsTest, UnpinNamesNobodyInTheClientsKeyForm) {
    add(10, "55");
    struct Case {
        std::uint8_t mode;
        ParticipantKeyCommon pinned;
        ParticipantKeyCommon nobody;
    };
    ParticipantKeyOrbo orbo55;
    orbo55.user = OrboUserId(std::int64_t{55});
    ParticipantKeyOrbo orbo0;
    orbo0.user = OrboUserId(std::int64_t{0});
    const Case cases[] = {
        {0, user(10), ParticipantKeyInternal{}},
        {1, ParticipantKeyExternal{"55", ExternalIdType::ORBO, 0}, ParticipantKeyExternal{}},
        {2, orbo55, orbo0},
        {7, ParticipantKeyCommon{}, ParticipantKeyCommon{}},
    };
    for (const auto& c : cases) {
        owner.keyMode = c.mode;
        events.clear();
        // As the pin command's answer applies it.
        model.applyPin(user(10), false, false, 3);
        model.applyPin(user(10), true, false, 3);
        ASSERT_EQ(events.size(), 2u) << int(c.mode);
        EXPECT_EQ(events.at<events::ParticipantPinned>(0).participant, c.pinned) << int(c.mode);
        EXPECT_FALSE(events.at<events::ParticipantPinned>(0).external);
        EXPECT_EQ(events.at<events::ParticipantPinned>(1).participant, c.nobody) << int(c.mode);
    }
}

TEST_F(RolesPinsReactionsTest, UnpinWithNobodyPinnedNeverPins) {
    add(10);
    model.applyPin(user(10), true, false, 0);
    model.applyPin(user(77), false, false, 0);
    EXPECT_FALSE(model.pinnedParticipant().has_value());
    EXPECT_EQ(events.size(), 0u);
}

TEST_F(RolesPinsReactionsTest, FeedbackBecomesOneFlatListOfReactions) {
    add(10);
    add(11);
    feeder.feedFile(test::scenarioDir() / "participants_feedback.jsonl");

    ASSERT_EQ(events.names(), (std::vector<std::string>{"ReactionsReceived", "ReactionsReceived"}));
    const auto& first = events.at<events::ReactionsReceived>(0);
    ASSERT_EQ(first.reactions.size(), 3u);
    const std::tuple<ParticipantKeyCommon, std::string, std::int64_t> expected[] = {
        {user(10), "LIKE", 100}, {user(10), "LIKE", 200}, {user(11), "CLAP", 400}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first.reactions[i].participant, std::get<0>(expected[i])) << i;
        EXPECT_EQ(first.reactions[i].key, std::get<1>(expected[i])) << i;
        EXPECT_EQ(first.reactions[i].times, std::get<2>(expected[i])) << i;
    }
    EXPECT_EQ(first.roomId, 11);

    const auto& second = events.at<events::ReactionsReceived>(1);
    ASSERT_EQ(second.reactions.size(), 1u);
    EXPECT_EQ(second.reactions[0].key, "WOW");
    EXPECT_FALSE(second.roomId.has_value());

    EXPECT_TRUE(logged("error: Received feedback for non-existing USER_#12"));
    EXPECT_TRUE(logged("error: Received feedback with invalid CompositeEntityId: '%%'"));
}

}  // namespace
}  // namespace vadiz
