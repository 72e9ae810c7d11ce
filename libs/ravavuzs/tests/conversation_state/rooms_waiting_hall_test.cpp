// The waiting hall: lists from "chat-room-updated" and the get-waiting-hall
// pages, the restricted records of waiting users, their departure, the total
// the application sees, and paging through the whole hall.

#include <gtest/gtest.h>

#include "rooms_fixture.h"

namespace vadiz {
namespace {

using test::RoomsFixture;
using test::scenarioDir;

class WaitingHallTest : public RoomsFixture {
protected:
    using Keys = std::unordered_set<ParticipantKeyInternal>;

    static signaling::WaitingHallParticipant entry(std::string token, std::int64_t addedTs = 0) {
        signaling::WaitingHallParticipant result;
        result.id.id = std::move(token);
        result.id.addedTs = addedTs;
        return result;
    }

    // Makes the model know `known` waiting users of a hall of `total`.
    void knowWaiting(int known, std::int32_t total) {
        std::vector<signaling::WaitingHallParticipant> list;
        for (int i = 0; i < known; ++i) list.push_back(entry("u" + std::to_string(100 + i), 1000 + i));
        model.updateWaitingParticipants(list, "test", total, false);
        events.clear();
    }

    std::vector<std::int64_t> batchIds(std::size_t index) const { return updatedIds(index); }
};

TEST_F(WaitingHallTest, ReplacingListsRemoveWhoeverLeftTheHall) {
    feeder.feedFile(scenarioDir() / "rooms_waiting_hall.jsonl");

    using Names = std::vector<std::string>;
    ASSERT_EQ(events.names(), (Names{"ChatRoomUpdated", "ParticipantUpdateBatch",  //
                                     "ChatRoomUpdated", "ParticipantLeft", "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ChatRoomUpdated>(0).totalCount, 2);
    EXPECT_EQ(batchIds(1), (std::vector<std::int64_t>{10, 12}));
    for (const auto& state : events.at<events::ParticipantUpdateBatch>(1).states) EXPECT_TRUE(state.restricted);
    // A waiting user's record is the wire record's default form.
    const auto& waiting = model.getParticipantMap().at(user(10)).participant;
    EXPECT_EQ(waiting.mediaSettings.isAudioEnabled, false);
    EXPECT_EQ(waiting.mediaSettings.isFastScreenSharingEnabled, false);
    EXPECT_EQ(waiting.mediaSettings.audioBitrateBps, 0);
    EXPECT_EQ(waiting.mediaSettings.videoBitrateBps, 0);
    EXPECT_EQ(events.at<events::ParticipantLeft>(3).participant, ParticipantKeyCommon(user(12)));
    EXPECT_EQ(batchIds(4), (std::vector<std::int64_t>{10, 11}));
    EXPECT_EQ(model.getWaitingParticipants(), (Keys{user(10), user(11)}));
    EXPECT_FALSE(model.getParticipantMap().contains(user(12)));
    EXPECT_EQ(model.getWaitingList().size(), 2u);
    EXPECT_EQ(model.getWaitingTotalCount(), 2);
    EXPECT_EQ(model.toInternalKey(ParticipantKeyCommon(ParticipantKeyExternal{"ext-12", ExternalIdType::ORBO, 0})),
              ParticipantKeyInternal{}) << "the departed user's external id is forgotten";

    // Each notification asks for the first page of the hall.
    ASSERT_EQ(owner.waitingHallRequests.size(), 2u);
    for (const auto& [command, callbacks] : owner.waitingHallRequests) {
        EXPECT_EQ(command.count, 15);
        EXPECT_FALSE(command.fromId);
        EXPECT_FALSE(command.backward);
        EXPECT_TRUE(callbacks.onResponse);
        EXPECT_FALSE(callbacks.onError) << "a failed page is not asked again";
    }

    // The same list again: nobody leaves, the same states are announced.
    const auto before = events.at<events::ParticipantUpdateBatch>(4).states;
    events.clear();
    feeder.feed(R"({"type":"notification","notification":"chat-room-updated","eventType":"ATTENDEE","totalCount":2,"firstParticipants":[{"id":{"addedTs":100,"id":"u10"}},{"id":{"addedTs":102,"id":"u11"}}]})");
    ASSERT_EQ(events.names(), (Names{"ChatRoomUpdated", "ParticipantUpdateBatch"}));
    auto after = events.at<events::ParticipantUpdateBatch>(1).states;
    auto byId = [](const ParticipantState& a, const ParticipantState& b) {
        return a.key.getInternal()->id < b.key.getInternal()->id;
    };
    auto expected = before;
    std::sort(expected.begin(), expected.end(), byId);
    std::sort(after.begin(), after.end(), byId);
    EXPECT_EQ(after, expected);
}

TEST_F(WaitingHallTest, ListedUsersKeepRoomsAndLetInUsersStay) {
    add(20);
    place(20, 7, false);
    knowWaiting(0, 0);
    model.updateWaitingParticipants({entry("u20"), entry("u21")}, "test", 2, false);
    const auto& waiting = model.getParticipantMap().at(user(20));
    EXPECT_EQ(waiting.participant.restricted, true) << "replaced by the restricted form";
    EXPECT_EQ(waiting.roomId, 7) << "its room assignment stays";

    // u21 is let in: the server describes it as an ordinary participant.
    model.storeChangedParticipant(remote(21));
    events.clear();
    model.updateWaitingParticipants({entry("u20")}, "test", 1, false);
    EXPECT_TRUE(model.getParticipantMap().contains(user(21)));
    EXPECT_EQ(model.getWaitingParticipants(), (Keys{user(20)}));
    for (const auto& name : events.names()) EXPECT_NE(name, "ParticipantLeft");
}

TEST_F(WaitingHallTest, InvalidEntriesAreLoggedAndSkipped) {
    knowWaiting(2, 2);
    model.updateWaitingParticipants({entry("x9"), entry(""), entry("u7:d2"), entry("u8:zz")}, "'chat-room-updated' notification",
                                    3, false);
    EXPECT_TRUE(logged("error: Received 'chat-room-updated' notification with invalid CompositeEntityId: 'x9'"));
    EXPECT_TRUE(logged("error: Received 'chat-room-updated' notification with invalid CompositeEntityId: ''"));
    EXPECT_TRUE(logged("error: Received 'chat-room-updated' notification with invalid CompositeEntityId: 'u8:zz'"));
    // The device of a waiting user is dropped, so the known key has its record.
    EXPECT_EQ(model.getWaitingParticipants(), (Keys{user(7)}));
    EXPECT_TRUE(model.getParticipantMap().contains(user(7)));
    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"ChatRoomUpdated", "ParticipantLeft", "ParticipantLeft", "ParticipantUpdateBatch"}));

    // Only bad entries: an empty batch still leaves.
    events.clear();
    model.updateWaitingParticipants({entry("nonsense")}, "test", 0, false);
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ChatRoomUpdated", "ParticipantLeft", "ParticipantUpdateBatch"}));
    EXPECT_TRUE(events.at<events::ParticipantUpdateBatch>(2).empty());
    EXPECT_TRUE(model.getWaitingParticipants().empty());
}

TEST_F(WaitingHallTest, PagingThroughTheWholeHall) {
    knowWaiting(20, 20);
    model.requestAllWaitingParticipants();
    EXPECT_TRUE(owner.waitingHallRequests.empty()) << "everybody is known";
    EXPECT_FALSE(RoomsProbe::allWaitingRequested(model));

    knowWaiting(15, 20);
    model.requestAllWaitingParticipants();
    ASSERT_EQ(owner.waitingHallRequests.size(), 1u);
    EXPECT_EQ(owner.waitingHallRequests[0].first.count, 50);
    ASSERT_TRUE(owner.waitingHallRequests[0].first.fromId);
    EXPECT_EQ(owner.waitingHallRequests[0].first.fromId->id, "u114") << "the fifteenth entry";
    EXPECT_EQ(owner.waitingHallRequests[0].first.fromId->addedTs, 1014);
    EXPECT_TRUE(RoomsProbe::allWaitingRequested(model));

    // A follow-up page adds; the walk goes on while the total is not reached.
    feeder.feed(R"({"type":"response","response":"get-waiting-hall","sequence":7,"hasMore":true,"totalCount":20,"participants":[{"id":{"addedTs":2000,"id":"u200"}},{"id":{"addedTs":2001,"id":"bad"}}]})");
    EXPECT_TRUE(logged("error: Received 'get-waiting-hall' response (seq: 7) with invalid CompositeEntityId: 'bad'"));
    EXPECT_EQ(model.getWaitingParticipants().size(), 16u);
    EXPECT_EQ(batchIds(events.size() - 1), std::vector<std::int64_t>{200}) << "the batch holds the page only";
    ASSERT_EQ(owner.waitingHallRequests.size(), 2u);
    EXPECT_EQ(owner.waitingHallRequests[1].first.fromId->id, "bad") << "the cursor is the page's last entry";

    // A page that brings nobody new ends the walk instead of asking forever.
    feeder.feed(R"({"type":"response","response":"get-waiting-hall","sequence":8,"hasMore":true,"totalCount":20,"participants":[{"id":{"addedTs":2000,"id":"u200"}}]})");
    EXPECT_EQ(owner.waitingHallRequests.size(), 2u);

    // Once the walk was started, every chat-room change walks again with pages of 50.
    feeder.feed(R"({"type":"notification","notification":"chat-room-updated","eventType":"ATTENDEE","totalCount":3})");
    ASSERT_EQ(owner.waitingHallRequests.size(), 3u);
    EXPECT_EQ(owner.waitingHallRequests[2].first.count, 50);
    EXPECT_FALSE(owner.waitingHallRequests[2].first.fromId) << "the notification listed nobody";
    feeder.feed(R"({"type":"response","response":"get-waiting-hall","sequence":9,"hasMore":false,"totalCount":3,"participants":[{"id":{"addedTs":1,"id":"u1"}},{"id":{"addedTs":2,"id":"u2"}},{"id":{"addedTs":3,"id":"u3"}}]})");
    EXPECT_EQ(model.getWaitingParticipants().size(), 3u) << "a page without a cursor replaces";
    EXPECT_EQ(owner.waitingHallRequests.size(), 3u) << "all three known";
}

TEST_F(WaitingHallTest, ChatRoomWithoutEntriesIsAnEmptyList) {
    knowWaiting(2, 2);
    feeder.feed(R"({"type":"notification","notification":"chat-room-updated","eventType":"HAND_UP","totalCount":0})");
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ChatRoomUpdated", "ParticipantLeft", "ParticipantLeft",
                                                        "ParticipantUpdateBatch"}));
    EXPECT_EQ(events.at<events::ChatRoomUpdated>(0).totalCount, 0);
    ASSERT_EQ(owner.waitingHallRequests.size(), 1u);
    EXPECT_EQ(owner.waitingHallRequests[0].first.count, 15);

    // The snapshot's form does the same.
    events.clear();
    signaling::ChatRoomSummary summary;
    summary.totalCount = 4;
    summary.firstParticipants = std::vector<signaling::WaitingHallParticipant>{entry("u30", 5)};
    model.updateChatRoom(summary, "'connection' notification");
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ChatRoomUpdated", "ParticipantUpdateBatch"}));
    EXPECT_EQ(owner.waitingHallRequests.size(), 2u);
}

class ParticipantRemovalTest : public RoomsFixture {
protected:
    // Stores `p` sharing movie 31 and makes the model know the movie.
    void storeSharing(signaling::Participant p) {
        signaling::MovieShareInfo info;
        info.movieId = 31;
        info.initiatorId = "u" + std::to_string(*p.id);
        info.source = signaling::MovieSource::MOVIE;
        p.movieShareInfos = std::vector<signaling::MovieShareInfo>{info};
        model.storeChangedParticipant(p);
        model.applyMovieShareInfo(info, std::nullopt);
    }
};

TEST_F(ParticipantRemovalTest, RemovalKeepsSessionRoomAssignmentsAndStopsMovies) {
    struct Case {
        RoomId roomId;
        bool kept;
    };
    for (const auto& c : {Case{7, true}, Case{0, false}, Case{-1, false}}) {
        storeSharing(remote(2));
        place(2, c.roomId, c.roomId != 0);
        RoomsProbe::offlineRoomAssignments(model).clear();
        events.clear();

        model.removeParticipant(user(2), signaling::HangupReason::REMOVED);

        EXPECT_FALSE(model.getParticipantMap().contains(user(2)));
        EXPECT_EQ(model.getOfflineRoomAssignments().contains(user(2)), c.kept) << c.roomId;
        if (c.kept) {
            EXPECT_EQ(model.getOfflineRoomAssignments().at(user(2)), 7);
            EXPECT_TRUE(logged("info: Keep disconnected participant with key USER_#2, assigned to room 7"));
        }
        ASSERT_EQ(events.names(), (std::vector<std::string>{"ParticipantLeft", "MovieStopped"})) << c.roomId;
        EXPECT_EQ(events.at<events::ParticipantLeft>(0).reason, static_cast<std::uint8_t>(signaling::HangupReason::REMOVED));
        EXPECT_TRUE(RoomsProbe::movies(model).empty());
    }
}

TEST_F(ParticipantRemovalTest, UnknownParticipantsAreRefused) {
    model.removeParticipant(user(9), signaling::HangupReason::HUNGUP);
    EXPECT_TRUE(logged("error: Trying to remove a non-existing USER_#9"));
    EXPECT_TRUE(events.names().empty());
    EXPECT_TRUE(owner.erased.empty());
}

// The erase refuses the local participant; the steps around it run as for
// anybody else.
TEST_F(ParticipantRemovalTest, TheLocalUserStaysButLosesItsMoviesAndKeepsItsRoom) {
    storeSharing(model.getSelfData().participant);
    place(1, 7, true);
    events.clear();

    model.removeParticipant(user(1), signaling::HangupReason::HUNGUP);

    EXPECT_TRUE(model.getParticipantMap().contains(user(1)));
    const auto lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with(R"(critical: Assertion failed "Trying to remove self key" (!isSelf))");
    }));
    EXPECT_TRUE(logged("error: Trying to remove self key"));
    EXPECT_EQ(model.getOfflineRoomAssignments().at(user(1)), 7);
    EXPECT_EQ(events.names(), std::vector<std::string>{"MovieStopped"});
    EXPECT_TRUE(model.getMovies().empty());
    EXPECT_TRUE(owner.erased.empty());
}

}  // namespace
}  // namespace vadiz
