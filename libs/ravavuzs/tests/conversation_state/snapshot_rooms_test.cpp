// What a "connection" carries beside the conversation: the session rooms
// (with the room the local user is in), the members listed only inside a
// room, and the waiting hall of its "chatRoom".

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "snapshot_fixture.h"

namespace vadiz {
namespace {

using test::connection;
using test::kSelf;
using test::remote;
using Where = std::pair<RoomId, bool>;
using Names = std::vector<std::string>;

class SnapshotRoomsTest : public test::SnapshotFixture {
protected:
    Where where(std::int64_t id) const {
        const auto& record = model.getParticipantMap().at(user(id));
        return {record.roomId, record.inRoom};
    }
    std::size_t callCount(const std::string& call) const {
        return static_cast<std::size_t>(std::count(owner.calls.begin(), owner.calls.end(), call));
    }
    std::size_t logCount(const std::string& line) const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }
    // Position of the first event called `name` at or after `from`.
    std::size_t position(const std::string& name, std::size_t from = 0) const {
        const auto names = events.names();
        return static_cast<std::size_t>(std::find(names.begin() + static_cast<std::ptrdiff_t>(from), names.end(), name) -
                                        names.begin());
    }
};

TEST_F(SnapshotRoomsTest, TheNamedRoomTakesUsInAndRechecksOurMedia) {
    struct Case {
        std::string rooms;
        Where self;
        std::size_t mediaCommands;  // one from the self record, one more per re-check
    };
    const Case cases[] = {
        {R"({"rooms":[{"id":4,"active":true}],"roomId":4})", {4, true}, 2},
        {R"({"rooms":[{"id":4,"active":true}],"roomId":0})", {0, false}, 1},
        {R"({"rooms":[{"id":4,"active":true}]})", {0, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rooms);
        model.initSelf("conv-1", user(1), 100, std::nullopt, true, false, false, false, false);
        model.getSelfData().roomId = kMainRoomId;  // room fields outlive a new self record
        model.getSelfData().inRoom = false;
        owner.calls.clear();
        events.clear();
        const auto adjustedBefore = logCount("info: Adjusting media settings");

        feeder.feed(connection(kSelf, R"(,"rooms":)" + c.rooms));

        EXPECT_EQ(where(1), c.self);
        EXPECT_EQ(callCount("change-media-settings"), c.mediaCommands);
        EXPECT_EQ(logCount("info: Adjusting media settings") - adjustedBefore, c.mediaCommands);
        EXPECT_EQ(count("ParticipantUpdated"), c.mediaCommands) << "the self record, announced again on entry";
        EXPECT_EQ(model.getSelfData().participant.mediaSettings.isAudioEnabled, true)
            << "the server reports what we send, so nothing is switched off";
        EXPECT_TRUE(model.getRoomMap().contains(4));
    }
}

TEST_F(SnapshotRoomsTest, SnapshotWithoutRoomsDropsThemAll) {
    feeder.feed(connection(kSelf + "," + remote(10),
                           R"(,"rooms":{"rooms":[{"id":4,"active":true,"participants":{"participants":[)" +
                               remote(11) + R"(]}},{"id":5,"active":true}],"roomId":4})"));
    ASSERT_EQ(where(1), (Where{4, true}));
    ASSERT_EQ(where(11), (Where{4, true}));
    events.clear();

    feeder.feed(connection(kSelf + "," + remote(10) + "," + remote(11)));

    EXPECT_FALSE(where(1).second) << "every inRoom flag is cleared";
    EXPECT_EQ(where(11), (Where{0, false}));
    EXPECT_TRUE(model.getRoomMap().empty());
    ASSERT_EQ(count("RoomsDeleted"), 1u);
    const auto deletedAt = position("RoomsDeleted");
    auto deleted = events.at<events::RoomsDeleted>(deletedAt).roomIds;
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<RoomId>{4, 5}));
    EXPECT_LT(position("ParticipantUpdateBatch"), deletedAt) << "the members hear first that they are out";
    EXPECT_EQ(deletedAt, events.size() - 1);
}

TEST_F(SnapshotRoomsTest, MembersListedOnlyInARoomStayWithTheirMovies) {
    feeder.feed(connection(kSelf + "," + remote(10)));
    events.clear();

    const std::string member =
        remote(10, R"(,"movieShareInfos":[{"movieId":77,"initiatorId":"u10","title":"T","source":"MOVIE"}])");
    feeder.feed(connection(kSelf, R"(,"rooms":{"rooms":[{"id":4,"active":true,"participants":{"participants":[)" +
                                      member + "]}}]}"));

    EXPECT_EQ(count("ParticipantLeft"), 0u);
    EXPECT_EQ(where(10), (Where{4, true}));
    const auto movie = model.getMovies().find(VideoStreamKeyInternal(VideoSourceType::MOVIE, user(10), {77}));
    ASSERT_NE(movie, model.getMovies().end());
    EXPECT_EQ(movie->second.roomId, std::optional<RoomId>(4)) << "the movie belongs to the room it was listed in";
}

TEST_F(SnapshotRoomsTest, ChatRoomIsAppliedBeforeTheCallIsConnected) {
    const auto chatRoom = [](const std::string& entries, int total) {
        return R"(,"chatRoom":{"totalCount":)" + std::to_string(total) + R"(,"firstParticipants":[)" + entries + "]}";
    };
    feeder.feed(connection(kSelf + "," + remote(10),
                           chatRoom(R"({"id":{"addedTs":1,"id":"u20"}},{"id":{"addedTs":2,"id":"u21"}})", 2)));

    const auto chatAt = position("ChatRoomUpdated");
    const auto connectedAt = position("CallConnected");
    ASSERT_LT(connectedAt, events.size());
    EXPECT_LT(chatAt, connectedAt);
    EXPECT_LT(position("ParticipantUpdateBatch", chatAt), connectedAt) << "the waiting users' batch";
    EXPECT_EQ(events.at<events::ChatRoomUpdated>(chatAt).totalCount, 2);
    EXPECT_EQ(owner.waitingHallRequests.size(), 1u);
    EXPECT_TRUE(model.getParticipantMap().at(user(20)).participant.restricted.value_or(false));
    // Everybody the snapshot stored has a role list, if an empty one.
    const auto state = model.toParticipantState(model.getParticipantMap().at(user(10)));
    ASSERT_TRUE(state.roles);
    EXPECT_FALSE(state.roles->admin);
    EXPECT_FALSE(state.roles->creator);

    events.clear();
    feeder.feed(connection(kSelf + "," + remote(10), chatRoom(R"({"id":{"addedTs":1,"id":"u20"}})", 1)));
    const auto leftAt = position("ParticipantLeft");
    ASSERT_LT(leftAt, events.size());
    EXPECT_EQ(events.at<events::ParticipantLeft>(leftAt).participant, ParticipantKeyCommon(user(21)));
    EXPECT_LT(position("ChatRoomUpdated"), leftAt);
    EXPECT_LT(leftAt, position("ParticipantUpdateBatch", leftAt));
    EXPECT_EQ(owner.waitingHallRequests.size(), 2u);
    EXPECT_EQ(ids(), (std::vector<std::int64_t>{1, 10, 20}));
}

}  // namespace
}  // namespace vadiz
