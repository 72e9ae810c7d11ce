// Paging through the whole waiting hall: the walk goes on while pages bring
// new waiting users, stops at a page that brings nobody new, and the next
// chat-room change starts it again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../common/log_capture.h"
#include "model_fixture.h"

namespace vadiz {
namespace {

class ChatRoomPagingTest : public test::ModelFixture {
protected:
    test::LogCapture log;
    test::ScenarioFeeder feeder;
    std::size_t answered = 0;

    ChatRoomPagingTest() {
        initSelf();
        feeder.route<signaling::ChatRoomUpdated>([this](const auto& m) { model.update(m); });
        // Each response answers the oldest request still waiting.
        feeder.route<signaling::GetWaitingHallResponse>([this](const auto& m) {
            ASSERT_LT(answered, owner.waitingHallRequests.size()) << "no get-waiting-hall is waiting";
            owner.waitingHallRequests.at(answered++).second.onResponse(m);
        });
    }

    // Waiting-hall entries of USERs `ids`, each added at 1000 + id.
    static std::string entries(const std::vector<int>& ids) {
        std::string text;
        for (const int id : ids) {
            if (!text.empty()) text += ",";
            text += R"({"id":{"addedTs":)" + std::to_string(1000 + id) + R"(,"id":"u)" + std::to_string(id) + R"("}})";
        }
        return "[" + text + "]";
    }

    void chatRoom(const std::vector<int>& ids, int total) {
        feeder.feed(R"({"type":"notification","notification":"chat-room-updated","eventType":"ATTENDEE","totalCount":)" +
                    std::to_string(total) + R"(,"firstParticipants":)" + entries(ids) + "}");
    }

    void page(const std::vector<int>& ids, int total) {
        feeder.feed(R"({"type":"response","response":"get-waiting-hall","sequence":3,"hasMore":true,"totalCount":)" +
                    std::to_string(total) + R"(,"participants":)" + entries(ids) + "}");
    }

    const signaling::GetWaitingHallCommand& request(std::size_t index) const {
        return owner.waitingHallRequests.at(index).first;
    }

    std::size_t warnings() const {
        const auto lines = log.lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("warning: ", 0) == 0;
        }));
    }

    bool logged(const std::string& line) const {
        const auto lines = log.lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ChatRoomPagingTest, APageWithNobodyNewEndsTheWalkUntilTheNextChatRoomChange) {
    chatRoom({100, 101}, 5);
    ASSERT_EQ(owner.waitingHallRequests.size(), 1u);
    EXPECT_EQ(request(0).count, 15);
    page({100, 101}, 5);

    model.requestAllWaitingParticipants();
    ASSERT_EQ(owner.waitingHallRequests.size(), 2u);
    EXPECT_EQ(request(1).count, 50);
    ASSERT_TRUE(request(1).fromId);
    EXPECT_EQ(request(1).fromId->id, "u101");

    // Only someone already known: the walk ends with a warning.
    page({101}, 5);
    EXPECT_EQ(owner.waitingHallRequests.size(), 2u);
    EXPECT_EQ(model.getWaitingParticipants().size(), 2u);
    EXPECT_TRUE(logged("warning: Waiting hall page brought no new participant (2 known of 5); stop paging"));

    // The next change of the hall walks again, with pages of 50 from the
    // notification's last entry.
    chatRoom({100, 101}, 5);
    ASSERT_EQ(owner.waitingHallRequests.size(), 3u);
    EXPECT_EQ(request(2).count, 50);
    ASSERT_TRUE(request(2).fromId);
    EXPECT_EQ(request(2).fromId->id, "u101");
    EXPECT_EQ(request(2).fromId->addedTs, 1101);

    // A page that brings someone new goes on; the total reached ends it quietly.
    page({102}, 5);
    ASSERT_EQ(owner.waitingHallRequests.size(), 4u);
    EXPECT_EQ(request(3).fromId->id, "u102");
    page({103, 104}, 5);
    EXPECT_EQ(owner.waitingHallRequests.size(), 4u);
    EXPECT_EQ(model.getWaitingParticipants().size(), 5u);
    EXPECT_EQ(warnings(), 1u) << "the walk that reached the total ended quietly";
}

}  // namespace
}  // namespace vadiz
