// Session rooms: creation, update, activation, deactivation, time-outs and
// removal from the two room notifications; the requests the model sends when
// a notification says too little, and the full room list of a "get-rooms"
// answer.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "rooms_fixture.h"

namespace vadiz {
namespace {

using test::RoomsFixture;
using test::scenarioDir;

class SessionRoomsTest : public RoomsFixture {};

TEST_F(SessionRoomsTest, RoomLifecycleScenario) {
    RoomsProbe::setBackendClockDiffMs(model, 250);
    add(2);
    add(3);
    feeder.feedFile(scenarioDir() / "rooms_lifecycle.jsonl");

    using Names = std::vector<std::string>;
    ASSERT_EQ(events.names(),
              (Names{// rooms-updated: the rooms' mute states as each room is read, then the fixed order
                     "ConversationMuteStatesUpdated", "ConversationMuteStatesUpdated", "RoomsUpdated",
                     "RoomsActivated", "ParticipantUpdateBatch", "RoomsTimedout",
                     // room-participants-updated: both walk into room 5
                     "ParticipantUpdateBatch",
                     // room-updated ACTIVATE + deactivate
                     "ParticipantUpdateBatch", "RoomsDeactivated",
                     // room-updated UPDATE: the record carries no mute states, so they are cleared
                     "ConversationMuteStatesUpdated", "RoomsUpdated",
                     // rooms-updated REMOVE [0, 5] + ACTIVATE [5]
                     "ParticipantUpdateBatch", "RoomsDeleted"}));

    const auto& muted = events.at<events::ConversationMuteStatesUpdated>(0);
    const auto& unmuted = events.at<events::ConversationMuteStatesUpdated>(1);
    const auto& roomFive = muted.roomId == 5 ? muted : unmuted;
    const auto& roomSeven = muted.roomId == 5 ? unmuted : muted;
    EXPECT_EQ(roomFive.roomId, 5);
    EXPECT_EQ(roomFive.muteStates.audio, MuteState::MUTE);
    EXPECT_EQ(roomSeven.roomId, 7);
    EXPECT_EQ(roomSeven.muteStates, MuteStates{});

    const auto& created = events.at<events::RoomsUpdated>(2);
    ASSERT_EQ(ids(created), (std::vector<RoomId>{5, 7}));
    for (const auto& room : created.rooms) {
        if (room.roomId == 5) {
            EXPECT_EQ(room.name, "Alpha");
            EXPECT_EQ(room.timeoutMs, 999750) << "backend time turned into local time";
        } else {
            EXPECT_EQ(room.name, "Beta");
            EXPECT_FALSE(room.timeoutMs);
        }
    }
    EXPECT_EQ(ids(events.at<events::RoomsActivated>(3)), (std::vector<RoomId>{5}));
    EXPECT_EQ(updatedIds(4), (std::vector<std::int64_t>{2, 3})) << "assigned, still in the main room";
    EXPECT_EQ(ids(events.at<events::RoomsTimedout>(5)), (std::vector<RoomId>{5}));
    EXPECT_EQ(updatedIds(6), (std::vector<std::int64_t>{2, 3}));
    for (const auto& state : events.at<events::ParticipantUpdateBatch>(6).states) {
        EXPECT_EQ(state.roomId, 5);
        EXPECT_TRUE(state.inRoom);
    }
    for (const auto& state : events.at<events::ParticipantUpdateBatch>(7).states) {
        EXPECT_EQ(state.roomId, 5) << "closing a room keeps the assignment";
        EXPECT_FALSE(state.inRoom);
    }
    EXPECT_EQ(ids(events.at<events::RoomsDeactivated>(8)), (std::vector<RoomId>{5}));
    EXPECT_EQ(events.at<events::ConversationMuteStatesUpdated>(9).muteStates, MuteStates{});
    EXPECT_EQ(ids(events.at<events::RoomsUpdated>(10)), (std::vector<RoomId>{5})) << "a name always counts";
    for (const auto& state : events.at<events::ParticipantUpdateBatch>(11).states) {
        EXPECT_EQ(state.roomId, 0);
        EXPECT_FALSE(state.inRoom);
    }
    EXPECT_EQ(ids(events.at<events::RoomsDeleted>(12)), (std::vector<RoomId>{5}));
    EXPECT_TRUE(logged("error: Failed to activate room, unexpected roomId = 5"));

    EXPECT_FALSE(model.getRoomMap().contains(5));
    ASSERT_TRUE(model.getRoomMap().contains(7));
    EXPECT_FALSE(model.getRoomMap().at(7).active);
    EXPECT_EQ(where(2), (std::pair<RoomId, bool>{0, false}));
    EXPECT_TRUE(owner.calls.empty()) << "every notification was complete";
}

TEST_F(SessionRoomsTest, RepeatedRecordsReportOnlyChanges) {
    RoomsProbe::setBackendClockDiffMs(model, -50);
    struct Case {
        const char* room;
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {R"({"id":4})", {"ConversationMuteStatesUpdated", "RoomsUpdated"}},
        {R"({"id":4})", {}},
        {R"({"id":4,"timeoutMs":100})", {"RoomsUpdated"}},
        {R"({"id":4,"timeoutMs":100})", {}},
        {R"({"id":4,"timeoutMs":200})", {"RoomsUpdated"}},
        {R"({"id":4,"name":"same"})", {"RoomsUpdated"}},
        {R"({"id":4,"name":"same"})", {"RoomsUpdated"}},
        {R"({"id":4,"muteStates":{"VIDEO":"MUTE_PERMANENT"}})", {"ConversationMuteStatesUpdated"}},
        {R"({"id":4,"active":true})", {"ConversationMuteStatesUpdated", "RoomsActivated"}},
        {R"({"id":4,"active":true})", {}},
        {R"({"id":4,"active":false})", {"RoomsDeactivated"}},
        {R"({"id":4,"active":false})", {}},
    };
    for (const auto& c : cases) {
        events.clear();
        feeder.feed(std::string(R"({"type":"notification","notification":"room-updated","events":["UPDATE"],"roomId":4,"room":)") +
                    c.room + "}");
        EXPECT_EQ(events.names(), c.events) << c.room;
    }
    EXPECT_EQ(model.getRoomMap().at(4).timeoutMs, 250) << "200 on the backend, 50 ms behind us";
    EXPECT_EQ(model.getRoomMap().at(4).name, "same");
}

TEST_F(SessionRoomsTest, IncompleteNotificationsAskTheServer) {
    struct Case {
        const char* json;
        std::vector<std::string> calls;
        std::vector<std::optional<std::int64_t>> chunkRooms;
    };
    const std::vector<Case> cases = {
        {R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{}}})", {"get-rooms"}, {}},
        {R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"roomIds":[5,7]}}})",
         {"get-participant-list-chunk", "get-participant-list-chunk"},
         {5, 7}},
        {R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"roomIds":[0]}}})",
         {"get-participant-list-chunk"},
         {std::nullopt}},
        {R"({"type":"notification","notification":"room-updated","events":["UPDATE"],"roomId":6})",
         {"get-participant-list-chunk"},
         {6}},
        // -1 names no room the server could be asked about.
        {R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"roomIds":[-1]}}})", {}, {}},
        {R"({"type":"notification","notification":"rooms-updated","updates":{"UNKNOWN":{},"TIMEOUT":{}}})", {}, {}},
    };
    for (const auto& c : cases) {
        owner = test::RecordingOwner{};
        feeder.feed(c.json);
        EXPECT_EQ(owner.calls, c.calls) << c.json;
        ASSERT_EQ(owner.listChunkRequests.size(), c.chunkRooms.size()) << c.json;
        for (std::size_t i = 0; i < c.chunkRooms.size(); ++i) {
            const auto& [command, callbacks] = owner.listChunkRequests[i];
            EXPECT_EQ(command.listType, signaling::ParticipantListType::GRID);
            EXPECT_EQ(command.count, 0);
            EXPECT_EQ(command.roomId, c.chunkRooms[i]) << c.json;
            EXPECT_TRUE(callbacks.onResponse);
            EXPECT_FALSE(callbacks.onError) << "a failed request is not repeated";
        }
        for (const auto& [command, callbacks] : owner.roomsRequests) {
            EXPECT_EQ(command.withParticipants, true);
            EXPECT_TRUE(callbacks.onResponse);
            EXPECT_FALSE(callbacks.onError);
            EXPECT_FALSE(callbacks.onSent);
        }
    }
    EXPECT_TRUE(events.names().empty());
}

TEST_F(SessionRoomsTest, GetRoomsAnswerReplacesTheRoomList) {
    add(4);
    RoomsProbe::rooms(model)[8].name = "stale";
    feeder.feedFile(scenarioDir() / "rooms_get_rooms.jsonl");
    ASSERT_EQ(owner.calls, std::vector<std::string>{"get-rooms"});

    using Names = std::vector<std::string>;
    ASSERT_EQ(events.names(), (Names{"ParticipantUpdated",  // the listed participant as stored
                                     "ConversationMuteStatesUpdated", "RoomsUpdated",
                                     "ParticipantUpdated",  // it is inside room 3
                                     "RecordStarted", "RoomsDeleted",
                                     "ParticipantUpdated"}));  // the local user is in room 3
    EXPECT_EQ(events.at<events::ParticipantUpdated>(3).state.roomId, 3);
    EXPECT_TRUE(events.at<events::ParticipantUpdated>(3).state.inRoom);
    const auto& record = events.at<events::RecordStarted>(4);
    EXPECT_EQ(record.roomId, 3);
    EXPECT_EQ(record.info.elapsedMs, 6000) << "the answer's stamp dates the record";
    EXPECT_EQ(ids(events.at<events::RoomsDeleted>(5)), (std::vector<RoomId>{8}));
    const auto& self = events.at<events::ParticipantUpdated>(6).state;
    EXPECT_EQ(self.key, ParticipantKeyCommon(user(1)));
    EXPECT_EQ(self.roomId, 3);
    EXPECT_TRUE(self.inRoom);
    EXPECT_TRUE(isMember(3, 4));
    EXPECT_EQ(model.getRoomMap().at(3).name, "Gamma");

    // The same answer again: the local user is already there.
    events.clear();
    model.getRooms();
    feeder.feed(R"({"type":"response","response":"get-rooms","sequence":13,"rooms":{"rooms":[{"id":3}],"roomId":3}})");
    for (const auto& name : events.names()) EXPECT_NE(name, "ParticipantUpdated");
}

TEST_F(SessionRoomsTest, RoomListWithoutStampUsesTheEstimatedBackendTime) {
    RoomsProbe::setBackendClockDiffMs(model, 250);
    signaling::Room room;
    room.id = 2;
    signaling::ConversationRecordInfo info;
    info.recordMovieId = 5;
    info.recordStartTime = 0;
    info.initiator = "u1";
    room.recordInfo = info;
    ConversationState::ParticipantKeySet changed;

    const auto nowMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const std::int64_t before = nowMs();
    model.applyRooms({room}, 0, changed, "test");
    const std::int64_t after = nowMs();

    const auto started = events.all<events::RecordStarted>();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_GE(started[0].info.elapsedMs, before + 250);
    EXPECT_LE(started[0].info.elapsedMs, after + 250);
}

TEST_F(SessionRoomsTest, RemovingARoomReleasesItsMembers) {
    add(2);
    add(3);
    add(4);
    place(2, 7, true);
    place(3, 7, false);
    place(4, 9, true);
    RoomsProbe::rooms(model)[7].participants.insert(user(4));  // stale membership
    auto& overrides = RoomsProbe::participants(model).at(user(4)).roomOverrides;
    overrides[7] = {};
    overrides[9] = {};
    RoomsProbe::offlineRoomAssignments(model)[user(50)] = 7;
    RoomsProbe::offlineRoomAssignments(model)[user(51)] = 9;

    feeder.feed(R"({"type":"notification","notification":"room-updated","events":["UPDATE","REMOVE"],"roomId":7,"room":{"id":7,"name":"ignored"}})");

    EXPECT_EQ(events.names(), (std::vector<std::string>{"ParticipantUpdateBatch", "RoomsDeleted"}));
    EXPECT_EQ(updatedIds(0), (std::vector<std::int64_t>{2, 3})) << "4 sits in room 9 and sees no change";
    EXPECT_EQ(where(2), (std::pair<RoomId, bool>{-1, true})) << "inside a room we no longer track";
    EXPECT_EQ(where(3), (std::pair<RoomId, bool>{0, false}));
    EXPECT_EQ(where(4), (std::pair<RoomId, bool>{9, true}));
    EXPECT_FALSE(overrides.contains(7));
    EXPECT_TRUE(overrides.contains(9));
    EXPECT_FALSE(model.getOfflineRoomAssignments().contains(user(50)));
    EXPECT_TRUE(model.getOfflineRoomAssignments().contains(user(51)));
    EXPECT_FALSE(model.getRoomMap().contains(7));

    // Removing it again, or removing the main room, changes nothing.
    events.clear();
    feeder.feed(R"({"type":"notification","notification":"room-updated","events":["REMOVE"],"roomId":7})");
    feeder.feed(R"({"type":"notification","notification":"room-updated","events":["REMOVE"],"roomId":0})");
    feeder.feed(R"({"type":"notification","notification":"rooms-updated","updates":{"REMOVE":{"roomIds":[7,0,-1]}}})");
    EXPECT_TRUE(events.names().empty());
}

TEST_F(SessionRoomsTest, BadRoomIdsChangeNothing) {
    add(2);
    place(2, 5, true);
    const char* messages[] = {
        R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"rooms":[{"id":-1,"name":"ghost","active":true}]}}})",
        R"({"type":"notification","notification":"rooms-updated","updates":{"ACTIVATE":{"roomIds":[0,12]}}})",
        R"({"type":"notification","notification":"room-updated","events":["ACTIVATE"],"roomId":13,"deactivate":true})",
        R"({"type":"notification","notification":"room-updated","events":["UNKNOWN"],"roomId":5})",
    };
    for (const char* message : messages) feeder.feed(message);

    EXPECT_TRUE(events.names().empty());
    EXPECT_FALSE(model.getRoomMap().contains(-1));
    EXPECT_FALSE(model.getRoomMap().contains(0));
    EXPECT_EQ(model.getRoomMap().size(), 1u);
    EXPECT_TRUE(logged("error: Received room record with invalid roomId = -1; ignored"));
    EXPECT_TRUE(logged("error: Failed to activate room, unexpected roomId = 0"));
    EXPECT_TRUE(logged("error: Failed to activate room, unexpected roomId = 12"));
    EXPECT_TRUE(logged("error: Failed to deactivate room, unexpected roomId = 13"));
    EXPECT_EQ(where(2), (std::pair<RoomId, bool>{5, true}));

    // A record without an id only works on the main room: its page sends
    // the member back to the main room, still assigned to 5.
    feeder.feed(R"({"type":"notification","notification":"rooms-updated","updates":{"UPDATE":{"rooms":[{"participants":{"participants":[{"id":2,"idType":"USER","state":"ACCEPTED","mediaSettings":{}}]}}]}}})");
    EXPECT_EQ(events.names(), std::vector<std::string>{"ParticipantUpdated"});
    EXPECT_EQ(where(2), (std::pair<RoomId, bool>{5, false}));
    EXPECT_FALSE(model.getRoomMap().contains(0));
}

TEST_F(SessionRoomsTest, ExtremeTimeoutsSaturate) {
    RoomsProbe::setBackendClockDiffMs(model, 250);
    roomRecord(4, R"("timeoutMs":-9223372036854775808)");
    EXPECT_EQ(model.getRoomMap().at(4).timeoutMs, std::numeric_limits<std::int64_t>::min());
    RoomsProbe::setBackendClockDiffMs(model, -250);
    roomRecord(4, R"("timeoutMs":9223372036854775807)");
    EXPECT_EQ(model.getRoomMap().at(4).timeoutMs, std::numeric_limits<std::int64_t>::max());
}

TEST_F(SessionRoomsTest, DropAllRoomsSendsEveryoneBack) {
    add(2);
    add(3);
    add(4);
    place(2, 1, true);
    place(3, -1, true);
    place(4, 2, false);
    ConversationState::ParticipantKeySet changed;
    const auto erased = model.dropAllRooms(changed);

    EXPECT_EQ(erased, (ConversationState::RoomIdSet{1, 2}));
    EXPECT_EQ(changed, (ConversationState::ParticipantKeySet{user(2), user(3), user(4)}));
    EXPECT_EQ(where(2), (std::pair<RoomId, bool>{0, false}));
    EXPECT_EQ(where(3), (std::pair<RoomId, bool>{0, false})) << "-1 means nothing outside a room";
    EXPECT_EQ(where(4), (std::pair<RoomId, bool>{0, false}));
    EXPECT_TRUE(model.getRoomMap().empty());
    EXPECT_TRUE(events.names().empty()) << "the snapshot announces the result";

    model.notifyRoomsDeleted({});
    EXPECT_TRUE(events.names().empty());
}

TEST_F(SessionRoomsTest, FullListErasesUnlistedRooms) {
    RoomsProbe::rooms(model)[1];
    RoomsProbe::rooms(model)[2];
    RoomsProbe::offlineRoomAssignments(model)[user(60)] = 2;
    signaling::Room two;
    two.id = 2;
    signaling::Room three;
    three.id = 3;
    signaling::Room noId;
    ConversationState::ParticipantKeySet changed;
    model.applyRooms({two, three, noId}, 1, changed, "test");

    EXPECT_FALSE(model.getRoomMap().contains(1));
    EXPECT_TRUE(model.getRoomMap().contains(2));
    EXPECT_TRUE(model.getRoomMap().contains(3));
    EXPECT_TRUE(model.getOfflineRoomAssignments().empty());
    EXPECT_EQ(events.names(), (std::vector<std::string>{"ConversationMuteStatesUpdated", "RoomsUpdated", "RoomsDeleted"}));
    EXPECT_EQ(ids(events.at<events::RoomsUpdated>(1)), (std::vector<RoomId>{3}));
    EXPECT_EQ(ids(events.at<events::RoomsDeleted>(2)), (std::vector<RoomId>{1}));

    // An empty model skips the erasing step; an empty list erases every room.
    events.clear();
    model.applyRooms({}, 1, changed, "test");
    EXPECT_EQ(events.names(), std::vector<std::string>{"RoomsDeleted"});
    EXPECT_EQ(ids(events.at<events::RoomsDeleted>(0)), (std::vector<RoomId>{2, 3}));
}

}  // namespace
}  // namespace vadiz
