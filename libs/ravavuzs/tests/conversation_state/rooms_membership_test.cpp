// Room membership: assignment lists of room records, presence lists of
// "room-participants-updated" and of the participant list answer, removal
// markers, and the movies the local user stops seeing when it moves.

#include <gtest/gtest.h>

#include "rooms_fixture.h"

namespace vadiz {
namespace {

using test::RoomsFixture;
using test::scenarioDir;
using Where = std::pair<RoomId, bool>;

class RoomMembershipTest : public RoomsFixture {};

TEST_F(RoomMembershipTest, PresenceListsMoveParticipants) {
    struct Case {
        Where before;
        RoomId room;
        Where after;
        bool memberOfFive;
    };
    // u2 starts in `before` (member of room 5 when assigned to it).
    const std::vector<Case> cases = {
        {{0, false}, 5, {5, true}, true},
        {{5, false}, 5, {5, true}, true},
        {{5, true}, 0, {5, false}, true},   // back in the main room, still assigned
        {{-1, true}, 0, {0, false}, false},
        {{0, false}, 0, {0, false}, false},  // nothing to do
        {{6, true}, 5, {5, true}, true},     // leaves room 6's set
    };
    add(2);
    for (const auto& c : cases) {
        RoomsProbe::rooms(model).clear();
        RoomsProbe::rooms(model)[5];
        RoomsProbe::rooms(model)[6];
        place(2, c.before.first, c.before.second);
        events.clear();
        presence(c.room, R"("u2")");
        EXPECT_EQ(where(2), c.after) << c.before.first << "/" << c.before.second << " -> " << c.room;
        EXPECT_EQ(isMember(5, 2), c.memberOfFive) << c.before.first << " -> " << c.room;
        EXPECT_FALSE(isMember(6, 2));
        const bool changed = c.before != c.after;
        EXPECT_EQ(events.names(), changed ? std::vector<std::string>{"ParticipantUpdated"} : std::vector<std::string>{});
    }
}

TEST_F(RoomMembershipTest, PresenceInAnUnknownRoomCreatesIt) {
    add(2);
    presence(5, R"("u2")");
    EXPECT_EQ(where(2), (Where{5, true}));
    EXPECT_TRUE(isMember(5, 2));
    EXPECT_TRUE(logged("error: Unexpected roomId = 5 on participant adding to room, autocreated"));
    // By the time the ids are checked the room exists and knows them all.
    EXPECT_TRUE(owner.calls.empty());
    ASSERT_EQ(events.names(), (std::vector<std::string>{"RoomsUpdated", "ParticipantUpdated"}));
    EXPECT_EQ(ids(events.at<events::RoomsUpdated>(0)), std::vector<RoomId>{5});
    EXPECT_EQ(events.at<events::RoomsUpdated>(0).rooms[0].name, "");
}

TEST_F(RoomMembershipTest, AssignmentDeltas) {
    add(2);
    add(3);
    add(4, signaling::ParticipantRole::ADMIN);
    place(2, 7, true);
    place(3, 8, true);
    place(4, 7, true);
    roomRecord(7, R"("removeParticipantIds":["u2","u3","u4","zz"])");
    EXPECT_EQ(where(2), (Where{-1, true}));
    EXPECT_FALSE(isMember(7, 2));
    EXPECT_EQ(where(3), (Where{8, true})) << "not in room 7";
    EXPECT_EQ(where(4), (Where{7, true})) << "an admin keeps its room";
    EXPECT_TRUE(logged("info: On adding participant to session room: ignore assignment reset for admin key USER_#4"));
    EXPECT_TRUE(logged("error: On adding participant to session room: bad key UNKNOWN_#0, room ID [-1], "
                       "assignment [true], current room ID [7]"));

    roomRecord(7, R"("addParticipantIds":["u3","u50"])");
    EXPECT_EQ(where(3), (Where{7, true})) << "assigned to 7, still inside 8 until it moves";
    EXPECT_TRUE(isMember(7, 3));
    EXPECT_FALSE(isMember(8, 3));
    EXPECT_TRUE(logged("error: No participant with key: USER_#50"));
    EXPECT_FALSE(model.getOfflineRoomAssignments().contains(user(50))) << "deltas keep nobody offline";
}

TEST_F(RoomMembershipTest, FullAssignmentListReplacesTheMembers) {
    add(2);
    add(3, signaling::ParticipantRole::CREATOR);
    add(4);
    add(5);
    add(6);
    place(2, 7, false);
    place(3, 7, false);
    place(4, 9, false);
    RoomsProbe::rooms(model)[7].participants.insert(user(4));
    place(5, 7, true);
    RoomsProbe::rooms(model)[7].participants.insert(user(99));  // left the call

    roomRecord(7, R"("participantIds":["u5","u6","u60"])");

    EXPECT_EQ(where(2), (Where{0, false})) << "omitted: unassigned";
    EXPECT_FALSE(isMember(7, 2));
    EXPECT_EQ(where(3), (Where{7, false})) << "an omitted creator stays";
    EXPECT_TRUE(isMember(7, 3));
    EXPECT_EQ(where(4), (Where{9, false}));
    EXPECT_FALSE(isMember(7, 4));
    EXPECT_TRUE(logged("critical: Room mismatch for participant USER_#4: 7 != 9"));
    EXPECT_EQ(where(5), (Where{7, true}));
    EXPECT_EQ(where(6), (Where{7, false}));
    EXPECT_TRUE(isMember(7, 6));
    EXPECT_FALSE(isMember(7, 99));
    EXPECT_EQ(model.getOfflineRoomAssignments().at(user(60)), 7);
    EXPECT_TRUE(logged("info: Keep offline participant with key USER_#60, assigned to room 7"));

    const auto batches = events.all<events::ParticipantUpdateBatch>();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].states.size(), 2u) << "u2 unassigned, u6 assigned";
}

TEST_F(RoomMembershipTest, IncompletePresenceIsCompletedByTheServer) {
    add(2);
    feeder.feedFile(scenarioDir() / "rooms_membership.jsonl");

    ASSERT_EQ(owner.listChunkRequests.size(), 1u) << "the known ids ask nothing";
    EXPECT_EQ(owner.listChunkRequests[0].first.roomId, 3);
    EXPECT_TRUE(logged("info: Received 'room-participants-updated' notification with empty participant lists; "
                       "requesting the participant list for room #3"));
    EXPECT_TRUE(logged("info: Received invalid internal participantId #zz"));
    ASSERT_EQ(events.names(), (std::vector<std::string>{"RoomsUpdated", "ParticipantUpdated",  // the answer
                                                        "ParticipantUpdated",                  // the marker
                                                        "ParticipantUpdated"}));               // back inside
    EXPECT_EQ(events.at<events::ParticipantUpdated>(1).state.roomId, 3);
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(1).state.inRoom);
    EXPECT_EQ(events.at<events::ParticipantUpdated>(2).state.roomId, -1) << "a non-admin loses track of the room";
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(2).state.inRoom);
    EXPECT_EQ(where(2), (Where{3, true}));

    // A failed or empty answer changes nothing and asks nothing again.
    events.clear();
    EXPECT_FALSE(owner.listChunkRequests[0].second.onError);
    owner.listChunkRequests[0].second.onResponse(signaling::GetParticipantListChunkResponse{});
    EXPECT_TRUE(events.names().empty());
    EXPECT_EQ(owner.calls.size(), 1u);
}

TEST_F(RoomMembershipTest, IdsTheRoomDoesNotKnowAskForTheList) {
    add(2);
    place(2, 3, true);
    presence(3, R"("u2","u40")");
    EXPECT_TRUE(logged("error: No participant with key: USER_#40"));
    EXPECT_TRUE(logged("info: Received 'room-participants-updated' notification only with participantsIds; "
                       "requesting the participant list for room #3"));
    ASSERT_EQ(owner.listChunkRequests.size(), 1u);
    EXPECT_EQ(owner.listChunkRequests[0].first.roomId, 3);
    EXPECT_TRUE(events.names().empty());
}

TEST_F(RoomMembershipTest, RemovalMarkers) {
    struct Case {
        bool selfAdmin;
        bool aboutSelf;
        RoomId room;
        Where before;
        Where after;
    };
    const std::vector<Case> cases = {
        {true, false, 0, {0, false}, {-1, true}},  {true, false, 4, {4, true}, {4, false}},
        {false, true, 4, {4, true}, {4, false}},   {false, false, 0, {0, false}, {-1, true}},
        {false, false, 4, {4, true}, {-1, true}},  {false, false, 4, {5, true}, {5, true}},
        {false, false, 0, {4, true}, {4, true}},   {true, false, 4, {4, false}, {4, false}},
    };
    add(2);
    for (const auto& c : cases) {
        auto& self = RoomsProbe::participants(model).at(user(1)).participant;
        self.roles.reset();
        if (c.selfAdmin) self.roles = std::vector<signaling::ParticipantRole>{signaling::ParticipantRole::ADMIN};
        const std::int64_t subject = c.aboutSelf ? 1 : 2;
        RoomsProbe::rooms(model).clear();
        place(subject, c.before.first, c.before.second);
        const auto membersBefore = model.getRoomMap().size();
        feeder.feed(R"({"type":"notification","notification":"room-participants-updated","roomId":)" +
                    std::to_string(c.room) + R"(,"removedParticipantMarkers":[{"GRID":{"id":"u)" +
                    std::to_string(subject) + R"("},"ADMIN":{"id":"u)" + std::to_string(subject) + R"("}}]})");
        EXPECT_EQ(where(subject), c.after) << "admin " << c.selfAdmin << " self " << c.aboutSelf << " room " << c.room
                                           << " from " << c.before.first << "/" << c.before.second;
        EXPECT_EQ(model.getRoomMap().size(), membersBefore) << "markers leave the member sets alone";
    }
    // A marker naming nobody we know is logged and skipped.
    feeder.feed(R"({"type":"notification","notification":"room-participants-updated","roomId":4,"removedParticipantMarkers":[{"GRID":{"id":"u77"},"SIDE":{"rank":3},"ADMIN":{"id":"#bad"}}]})");
    EXPECT_TRUE(logged("error: Received room-participants-updated for non-existing USER_#77"));
    EXPECT_TRUE(logged("error: Received room-participants-updated with invalid CompositeEntityId: '#bad'"));
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(RoomMembershipTest, DuplicatedNotificationsChangeNothingTheSecondTime) {
    add(2);
    RoomsProbe::rooms(model)[3];
    const std::string message =
        R"({"type":"notification","notification":"room-participants-updated","roomId":3,"addedParticipants":[{"id":2,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}],"addedParticipantIds":["u2"]})";
    feeder.feed(message);
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    events.clear();
    feeder.feed(message);
    // The record is stored again (and announced), the membership is not.
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_EQ(where(2), (Where{3, true}));
    EXPECT_EQ(model.getRoomMap().at(3).participants.size(), 1u);
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(RoomMembershipTest, OutOfOrderNotificationsSettleOnTheSameModel) {
    add(2);
    // The removal of room 5 overtakes its creation: nothing to remove yet.
    feeder.feed(R"({"type":"notification","notification":"rooms-updated","updates":{"REMOVE":{"roomIds":[5]}}})");
    EXPECT_TRUE(events.names().empty());
    // u2 is reported inside room 6 before room 6 is announced.
    presence(6, R"("u2")");
    events.clear();
    feeder.feed(R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"rooms":[{"id":6,"name":"Six","active":true,"participants":{"participants":[{"id":2,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}]}}]}}})");
    // The room exists already (no mute states to clear); its name is news.
    ASSERT_EQ(events.names(), (std::vector<std::string>{"RoomsUpdated", "RoomsActivated", "ParticipantUpdated"}));
    EXPECT_EQ(events.at<events::RoomsUpdated>(0).rooms.at(0).name, "Six");
    EXPECT_EQ(where(2), (Where{6, true}));
    EXPECT_TRUE(isMember(6, 2));
    EXPECT_EQ(model.getRoomMap().size(), 1u);
}

class SelfRoomMoviesTest : public RoomsFixture {
protected:
    void share(std::int64_t movieId, std::optional<RoomId> roomId) {
        MovieRecord record;
        record.movieId = movieId;
        record.initiatorId = "u2";
        record.roomId = roomId;
        RoomsProbe::movies(model).emplace(
            VideoStreamKeyInternal(VideoSourceType::MOVIE, user(2), MovieKeyInternal{movieId}), record);
    }
    std::vector<std::int64_t> movieIds() {
        std::vector<std::int64_t> result;
        for (const auto& [key, record] : RoomsProbe::movies(model)) result.push_back(record.movieId);
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(SelfRoomMoviesTest, MovingToAnotherRoomStopsTheOldRoomsMovies) {
    add(2);
    RoomsProbe::rooms(model)[6];
    place(1, 4, true);
    share(40, 4);
    share(60, 6);
    share(10, std::nullopt);
    share(11, 0);
    presence(6, R"("u1")");
    EXPECT_EQ(movieIds(), (std::vector<std::int64_t>{10, 11, 60}));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"MovieStopped", "ParticipantUpdated"}));
}

TEST_F(SelfRoomMoviesTest, MovingFromTheMainRoomOrAsAdminStopsNothing) {
    add(2);
    RoomsProbe::rooms(model)[6];
    share(40, 4);
    share(60, 6);
    presence(6, R"("u1")");
    EXPECT_EQ(movieIds(), (std::vector<std::int64_t>{40, 60}));

    RoomsProbe::participants(model).at(user(1)).participant.roles =
        std::vector<signaling::ParticipantRole>{signaling::ParticipantRole::CREATOR};
    RoomsProbe::rooms(model)[8];
    presence(8, R"("u1")");
    EXPECT_EQ(movieIds(), (std::vector<std::int64_t>{40, 60})) << "an admin sees every room";
}

// Where the local participant stands before and after one guarded
// operation decides which shared movies it still sees.
TEST_F(SelfRoomMoviesTest, GuardStopsWhatTheLocalUserNoLongerSees) {
    using Roles = std::optional<std::vector<signaling::ParticipantRole>>;
    const Roles admin = std::vector<signaling::ParticipantRole>{signaling::ParticipantRole::ADMIN};
    struct Side {
        RoomId roomId;
        bool restricted;
        Roles roles;
    };
    struct Case {
        const char* name;
        Side before;
        std::optional<Side> after;  // absent: the local record is gone
        std::vector<std::int64_t> remaining;
    };
    const Case cases[] = {
        {"unchanged", {4, false, {}}, Side{4, false, {}}, {10, 11, 40, 60}},
        {"becomes restricted", {4, false, {}}, Side{4, true, {}}, {}},
        {"restricted throughout", {4, true, {}}, Side{4, true, {}}, {10, 11, 40, 60}},
        {"record gone", {4, false, {}}, std::nullopt, {}},
        {"demoted in place", {4, false, admin}, Side{4, false, {}}, {10, 11, 40}},
        {"promoted while moving", {4, false, {}}, Side{6, false, admin}, {10, 11, 40, 60}},
    };
    add(2);
    const ParticipantRecord saved = model.getSelfData();
    const auto apply = [this](const Side& side) {
        auto& self = model.getSelfData();
        self.roomId = side.roomId;
        self.inRoom = true;
        self.participant.restricted = side.restricted;
        self.participant.roles = side.roles;
    };
    for (const auto& c : cases) {
        RoomsProbe::participants(model).insert_or_assign(user(1), saved);
        RoomsProbe::movies(model).clear();
        for (const auto& [movieId, roomId] :
             {std::pair<std::int64_t, std::optional<RoomId>>{40, 4}, {60, 6}, {10, std::nullopt}, {11, 0}}) {
            share(movieId, roomId);
        }
        apply(c.before);
        {
            ConversationState::SelfRoomGuard guard(model);
            if (c.after) {
                apply(*c.after);
            } else {
                RoomsProbe::participants(model).erase(user(1));
            }
        }
        EXPECT_EQ(movieIds(), c.remaining) << c.name;
    }
    RoomsProbe::participants(model).insert_or_assign(user(1), saved);
}

TEST_F(SelfRoomMoviesTest, LosingAdminRightsStopsTheMoviesOfOtherRooms) {
    add(2);
    auto& self = model.getSelfData();
    self.participant.roles = std::vector<signaling::ParticipantRole>{signaling::ParticipantRole::ADMIN};
    place(1, 4, true);
    share(40, 4);
    share(60, 6);
    share(11, 0);
    events.clear();

    model.setParticipantRoles({}, false, user(1));

    EXPECT_EQ(where(1), (Where{0, false})) << "the assignment goes with the rights";
    EXPECT_EQ(movieIds(), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdated", "ParticipantUpdated", "MovieStopped",
                                                        "MovieStopped"}));
}

}  // namespace
}  // namespace vadiz
