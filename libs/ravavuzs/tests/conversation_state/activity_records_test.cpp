// Records and offline speech recognition, per conversation and per room, and
// the record starts held back until the initiator's external id is known.

#include <gtest/gtest.h>

#include <limits>

#include "activity_fixture.h"

namespace vadiz {
namespace {

using test::ActivityFixture;

class ActivityRecordsTest : public ActivityFixture {
protected:
    ActivityRecordsTest() {
        addParticipant(42, "ext-42");
        events.clear();
    }

    static signaling::ConversationRecordInfo recordInfo(std::int64_t movieId, std::string initiator = "u42") {
        signaling::ConversationRecordInfo info;
        info.recordMovieId = movieId;
        info.recordType = signaling::RecordType::RECORD;
        info.initiator = std::move(initiator);
        info.recordStartTime = 1'700'000'000'000;
        return info;
    }

    static signaling::RecordStarted started(signaling::ConversationRecordInfo info, std::optional<RoomId> roomId,
                                            std::optional<std::int64_t> stamp = std::nullopt) {
        signaling::RecordStarted message;
        message.recordInfo = std::move(info);
        message.roomId = roomId;
        message.stamp = stamp;
        return message;
    }

    static signaling::RecordStopped stopped(std::int64_t movieId, std::optional<RoomId> roomId,
                                            std::string participant = "u42") {
        signaling::RecordStopped message;
        message.recordMovieId = movieId;
        message.participant = std::move(participant);
        message.roomId = roomId;
        return message;
    }
};

TEST_F(ActivityRecordsTest, NotificationScenario) {
    feeder.feedFile(test::scenarioDir() / "activity_records.jsonl");

    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"RecordStarted", "RoomsUpdated", "RoomsActivated", "RecordStarted",
                                        "RecordStopped", "RecordStopped", "OfflineASRStarted", "OfflineASRStopped",
                                        "OfflineASRStopped", "OfflineASRStopped"}));

    // The conversation's record: elapsed from the stamp, the flag from the
    // type, the external ids and name carried through.
    const auto& first = events.at<events::RecordStarted>(0);
    EXPECT_EQ(first.info, (RecordInfo{"ro", "123", 2500, 0, "Weekly"}));
    EXPECT_EQ(first.roomId, std::nullopt);

    // Room 5 had no context: created, activated and announced first.
    EXPECT_TRUE(loggedError("Unexpected roomId = 5 on record starting, autocreated"));
    EXPECT_EQ(events.at<events::RoomsUpdated>(1).rooms.at(0).roomId, 5);
    EXPECT_EQ(events.at<events::RoomsActivated>(2).roomIds, (std::vector<RoomId>{5}));
    EXPECT_EQ(events.at<events::RecordStarted>(3).info.elapsedMs, 0) << "no stamp";
    EXPECT_EQ(events.at<events::RecordStarted>(3).roomId, 5);
    EXPECT_TRUE(model.getRoomMap().at(5).active);

    // The conversation's record stops under its external movie id, the
    // participant who stopped it in the client's key form.
    const auto& stop = events.at<events::RecordStopped>(4);
    EXPECT_EQ(stop.movieId, 123);
    EXPECT_EQ(stop.stoppedBy, common(42));
    EXPECT_EQ(stop.roomId, std::nullopt);
    EXPECT_FALSE(model.isRecordActive(0));
    EXPECT_FALSE(model.recordInfo());
    EXPECT_FALSE(model.recordClockOffsetNs());

    // A stop for a room without a context still reports, without a
    // participant when the one named is unknown.
    const auto& roomStop = events.at<events::RecordStopped>(5);
    EXPECT_EQ(roomStop.movieId, 600);
    EXPECT_EQ(roomStop.stoppedBy, std::nullopt);
    EXPECT_EQ(roomStop.roomId, 8);
    EXPECT_TRUE(loggedError("Received vadiz::signaling::RecordStopped for non-existing USER_#9"));
    EXPECT_TRUE(model.isRecordActive(5));
    EXPECT_FALSE(model.isRecordActive(8));

    // Speech recognition: started by u42, then by an unknown initiator
    // (stored, not announced), then stopped in a room and with nothing left.
    const auto& asr = events.at<events::OfflineASRStarted>(6);
    EXPECT_EQ(asr.initiator, common(42));
    EXPECT_EQ(asr.movieId, 808);
    EXPECT_EQ(asr.roomId, std::nullopt);
    EXPECT_TRUE(loggedError("Received 'asr-started' notification for non-existing USER_#77"));
    EXPECT_EQ(events.at<events::OfflineASRStopped>(7).roomId, 5);
    EXPECT_EQ(events.at<events::OfflineASRStopped>(8).roomId, std::nullopt);
    EXPECT_FALSE(model.getRoomMap().at(5).asrInfo);
    EXPECT_FALSE(model.asrInfo());
    EXPECT_EQ(events.at<events::OfflineASRStopped>(9).roomId, 8);
    EXPECT_FALSE(model.getRoomMap().contains(8)) << "a stop creates no room";
}

TEST_F(ActivityRecordsTest, AStampGivesTheElapsedTimeAndAClockOffset) {
    model.update(started(recordInfo(1), std::nullopt, 1'700'000'003'250'999'999));
    EXPECT_EQ(events.at<events::RecordStarted>(0).info.elapsedMs, 3250) << "truncated toward zero";
    EXPECT_TRUE(model.recordClockOffsetNs());

    // A later start without a stamp replaces the record without a stop and
    // forgets the offset.
    model.update(started(recordInfo(2), 0));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"RecordStarted", "RecordStarted"}));
    EXPECT_EQ(events.at<events::RecordStarted>(1).roomId, 0) << "the room id as received";
    EXPECT_EQ(model.recordInfo()->recordMovieId, 2);
    EXPECT_FALSE(model.recordClockOffsetNs());
}

TEST_F(ActivityRecordsTest, TimesOutOfRangeDoNotOverflow) {
    auto info = recordInfo(1);
    info.recordStartTime = std::numeric_limits<std::int64_t>::max();
    model.update(started(info, std::nullopt, std::numeric_limits<std::int64_t>::min()));
    model.applyRecordInfo(0, recordInfo(3), std::numeric_limits<std::int64_t>::min(), model.getMainRecordSlot());

    ASSERT_EQ(events.all<events::RecordStarted>().size(), 2u);
    EXPECT_EQ(events.all<events::RecordStarted>()[0].info.elapsedMs, 0);
    EXPECT_FALSE(model.recordClockOffsetNs());
    EXPECT_EQ(model.recordInfo()->recordMovieId, 3);
    EXPECT_EQ(errorCount(), 2u);
    EXPECT_TRUE(loggedError("Record 1 has a time out of range (stamp -9223372036854775808, start "
                            "9223372036854775807); elapsed time unknown"));
    EXPECT_TRUE(loggedError("Record 3 has a time out of range (stamp -9223372036854775808, start "
                            "1700000000000); elapsed time unknown"));
}

TEST_F(ActivityRecordsTest, ANonNumericExternalMovieIdStopsUnderTheRecordsOwnId) {
    auto info = recordInfo(700);
    info.recordExternalMovieId = "abc";
    model.update(started(info, std::nullopt));
    model.update(stopped(700, std::nullopt));
    EXPECT_EQ(events.at<events::RecordStopped>(1).movieId, 700);
    EXPECT_TRUE(logged("warning: Record 700 has a non-numeric external movie id 'abc'; reporting its own id"));
}

TEST_F(ActivityRecordsTest, AStartInAKnownInactiveRoomLeavesTheRoomAlone) {
    model.getOrCreateRoom(6);
    ASSERT_FALSE(model.getRoomMap().at(6).active);

    model.update(started(recordInfo(9), 6));

    EXPECT_EQ(events.names(), (std::vector<std::string>{"RecordStarted"}));
    EXPECT_EQ(events.at<events::RecordStarted>(0).roomId, 6);
    EXPECT_EQ(errorCount(), 0u) << "no autocreated line";
    EXPECT_FALSE(model.getRoomMap().at(6).active);
    EXPECT_TRUE(model.isRecordActive(6));
}

TEST_F(ActivityRecordsTest, SnapshotRecordInfoOnlyReportsChanges) {
    const auto slot = model.getMainRecordSlot();
    model.applyRecordInfo(0, recordInfo(1), 1'700'000'001'000'000'000, slot);
    const auto offset = model.recordClockOffsetNs();
    ASSERT_TRUE(offset);

    // The same record again: nothing happens, the offset stays.
    model.applyRecordInfo(0, recordInfo(1), 1'700'000'009'000'000'000, slot);
    EXPECT_EQ(model.recordClockOffsetNs(), offset);

    // Another record: the running one stops first.
    model.applyRecordInfo(0, recordInfo(2), std::nullopt, slot);
    // No record any more: it stops.
    model.applyRecordInfo(0, std::nullopt, std::nullopt, slot);

    EXPECT_EQ(events.names(),
              (std::vector<std::string>{"RecordStarted", "RecordStopped", "RecordStarted", "RecordStopped"}));
    EXPECT_EQ(events.at<events::RecordStarted>(0).info.elapsedMs, 1000);
    EXPECT_EQ(events.at<events::RecordStopped>(1).movieId, 1);
    EXPECT_EQ(events.at<events::RecordStopped>(1).stoppedBy, std::nullopt);
    EXPECT_EQ(events.at<events::RecordStarted>(2).info.elapsedMs, 0);
    EXPECT_FALSE(model.isRecordActive(0));
}

TEST_F(ActivityRecordsTest, SnapshotRecordInfoOfARoomNamesTheRoom) {
    const auto room = model.getOrCreateRoom(4).first;
    model.applyRecordInfo(4, recordInfo(9), std::nullopt,
                          ConversationState::RecordSlot{room->second.recordInfo, room->second.recordClockOffset});
    EXPECT_EQ(events.at<events::RecordStarted>(0).roomId, 4);
    EXPECT_TRUE(model.isRecordActive(4));
}

TEST_F(ActivityRecordsTest, PendingRecordStartsWaitForTheExternalOwnerId) {
    struct Case {
        const char* name;
        std::function<void(ConversationState&)> between;
        std::string initiator;
        std::int64_t movieId;
        bool applied;
    };
    const std::vector<Case> cases{
        {"completed", [](ConversationState&) {}, "u42", 1, true},
        {"another initiator", [](ConversationState&) {}, "u43", 1, false},
        {"another record", [](ConversationState&) {}, "u42", 2, false},
        {"stopped meanwhile", [](ConversationState& m) { m.update(stopped(1, 0)); }, "u42", 1, false},
        {"replaced meanwhile",
         [](ConversationState& m) { m.stashRecordStart(0, started(recordInfo(3), RoomId{0})); }, "u42", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        model.update(stopped(0, 0));  // start from an empty slot
        events.clear();

        model.stashRecordStart(0, started(recordInfo(1), RoomId{0}));
        EXPECT_EQ(events.size(), 0u);
        EXPECT_EQ(model.pendingRecordStarts().count(0), 1u);
        c.between(model);

        auto completed = started(recordInfo(c.movieId, c.initiator), RoomId{0});
        completed.recordInfo.recordExternalOwnerId = "ext-42";
        model.applyPendingRecordStart(0, completed);

        const auto starts = events.all<events::RecordStarted>();
        if (c.applied) {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0].info.externalOwnerId, "ext-42");
            EXPECT_EQ(starts[0].roomId, 0) << "a deferred start of the conversation names room 0";
            EXPECT_TRUE(model.pendingRecordStarts().empty());
            EXPECT_TRUE(model.isRecordActive(0));
        } else {
            EXPECT_TRUE(starts.empty());
            EXPECT_FALSE(model.isRecordActive(0));
        }
    }
}

TEST_F(ActivityRecordsTest, PendingStartsAreKeptPerRoom) {
    model.stashRecordStart(0, started(recordInfo(1), RoomId{0}));
    model.stashRecordStart(6, started(recordInfo(2), RoomId{6}));
    model.update(stopped(2, 6));
    EXPECT_EQ(model.pendingRecordStarts().size(), 1u);
    EXPECT_EQ(model.pendingRecordStarts().count(0), 1u);
}

TEST_F(ActivityRecordsTest, SnapshotAsrInfoOnlyReportsChanges) {
    std::optional<signaling::AsrInfo> slot;
    const signaling::AsrInfo first{"u42", 5};
    model.applyAsrInfo(std::nullopt, first, slot, "'connection' notification");
    model.applyAsrInfo(std::nullopt, first, slot, "'connection' notification");
    model.applyAsrInfo(3, signaling::AsrInfo{"u42", 6}, slot, "rooms");
    model.applyAsrInfo(3, std::nullopt, slot, "rooms");

    EXPECT_EQ(events.names(), (std::vector<std::string>{"OfflineASRStarted", "OfflineASRStopped",
                                                        "OfflineASRStarted", "OfflineASRStopped"}));
    EXPECT_EQ(events.at<events::OfflineASRStarted>(2).roomId, 3);
    EXPECT_FALSE(slot);
}

TEST_F(ActivityRecordsTest, AsrInAnUnknownRoomCreatesIt) {
    signaling::ASRStarted message;
    message.asrInfo = signaling::AsrInfo{"u42", 9};
    message.roomId = 12;
    model.update(message);

    EXPECT_TRUE(loggedError("Unexpected roomId = 12 on ASR starting, autocreated"));
    EXPECT_EQ(events.names(), (std::vector<std::string>{"RoomsUpdated", "RoomsActivated", "OfflineASRStarted"}));
    EXPECT_EQ(model.getRoomMap().at(12).asrInfo, message.asrInfo);
}

}  // namespace
}  // namespace vadiz
