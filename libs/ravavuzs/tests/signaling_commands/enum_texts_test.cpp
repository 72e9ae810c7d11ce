// Wire texts of the command enumerations: every value to its text and back,
// "UNKNOWN" for a value outside the table, UNKNOWN for a text outside it.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "vadiz/signaling/commands.h"

namespace vadiz::signaling {
namespace {

TEST(HangupReasonText, EveryValueBothWays) {
    const std::vector<std::string_view> texts = {"UNKNOWN", "CANCELED", "REJECTED", "HUNGUP", "MISSED", "TIMEOUT",
                                                 "BUSY", "FAILED", "REMOVED", "CALL_TIMEOUT", "SOCKET_CLOSED",
                                                 "INITIALLY_CLOSED", "KILLED", "BANNED", "ANOTHER_DEVICE",
                                                 "KILLED_WITHOUT_DELETE", "OBSOLETE_CLIENT"};
    for (std::size_t value = 0; value < texts.size(); ++value) {
        const auto reason = static_cast<HangupReason>(value);
        EXPECT_EQ(toString(reason), texts[value]);
        EXPECT_EQ(hangupReasonFromText(texts[value]), reason);
    }
    for (int value = 17; value < 256; ++value) EXPECT_EQ(toString(static_cast<HangupReason>(value)), "UNKNOWN");
}

TEST(HangupReasonText, LookupIsExact) {
    EXPECT_EQ(hangupReasonFromText("busy"), HangupReason::UNKNOWN);
    EXPECT_EQ(hangupReasonFromText("BUSY "), HangupReason::UNKNOWN);
    EXPECT_EQ(hangupReasonFromText(""), HangupReason::UNKNOWN);
    EXPECT_EQ(hangupReasonFromText(std::string_view("BUSY\0X", 6)), HangupReason::UNKNOWN);
    EXPECT_EQ(hangupReasonFromText(std::string_view("BUSYX", 4)), HangupReason::BUSY);
}

template <class E>
void expectTable(const std::vector<std::string_view>& texts, E (*fromText)(std::string_view)) {
    for (std::size_t value = 0; value < texts.size(); ++value) {
        const auto e = static_cast<E>(value);
        EXPECT_EQ(toString(e), texts[value]);
        EXPECT_EQ(fromText(texts[value]), e) << texts[value];
    }
    EXPECT_EQ(toString(static_cast<E>(texts.size())), "UNKNOWN");
    EXPECT_EQ(fromText("unknown-text"), E{});
}

TEST(CommandEnumTexts, Tables) {
    expectTable<ParticipantType>({"UNKNOWN", "GROUP", "USER"}, participantTypeFromText);
    expectTable<ParticipantRole>({"UNKNOWN", "CREATOR", "ADMIN"}, participantRoleFromText);
    expectTable<ConferenceRecordRole>({"UNKNOWN", "KING", "PAWN"}, conferenceRecordRoleFromText);
    expectTable<Feature>({"UNKNOWN", "ADD_PARTICIPANT", "RECORD", "MOVIE_SHARE", "ASR"}, featureFromText);
    expectTable<MediaType>({"UNKNOWN", "AUDIO", "VIDEO", "SCREEN_SHARING", "MOVIE_SHARING", "AUDIO_SHARING"}, mediaTypeFromText);
    expectTable<Topology>({"UNKNOWN", "DIRECT", "SERVER"}, topologyFromText);
    expectTable<MoviePrivacy>({"UNKNOWN", "PUBLIC", "FRIENDS", "DIRECT_LINK", "GROUP_ADMIN"}, moviePrivacyFromText);
    expectTable<ReallocTarget>({"UNKNOWN", "PRODUCER", "CONSUMER"}, reallocTargetFromText);
    expectTable<MuteState>({"UNKNOWN", "UNMUTE", "MUTE", "MUTE_PERMANENT"}, muteStateFromText);
}

TEST(CommandEnumTexts, MuteStateIsNotTheNotificationsMuteState) {
    EXPECT_EQ(static_cast<int>(muteStateFromText("UNMUTE")), 1);
    EXPECT_EQ(static_cast<int>(muteStateFromText("MUTE")), 2);
    EXPECT_EQ(static_cast<int>(muteStateFromText("MUTE_PERMANENT")), 3);
    for (const char* other : {"Mute", "mute", "UNMUTED", "", "UNKNOWN", "MUTE "}) {
        EXPECT_EQ(muteStateFromText(other), MuteState::UNKNOWN) << other;
    }
}

TEST(CommandEnumTexts, ChangeOptionsNames) {
    const std::vector<std::string_view> texts = {"UNKNOWN",  "REQUIRE_AUTH_TO_JOIN", "AUDIENCE_MODE", "WAITING_HALL",
                                                 "FEEDBACK", "RECURRING",            "ASR"};
    for (std::size_t value = 0; value < texts.size(); ++value) {
        const auto option = static_cast<ConversationOption>(value);
        EXPECT_EQ(changeOptionsName(option), texts[value]);
        EXPECT_EQ(conversationOptionFromText(texts[value]), option);
    }
    for (int value = 7; value < 256; ++value) EXPECT_EQ(changeOptionsName(static_cast<ConversationOption>(value)), "");
    EXPECT_EQ(conversationOptionFromText(""), ConversationOption::UNKNOWN);
    EXPECT_EQ(conversationOptionFromText("asr"), ConversationOption::UNKNOWN);
}

// The text tables are built on first use, which may happen on several
// signaling threads at once.
TEST(CommandEnumTexts, ConversionsRunConcurrently) {
    std::atomic<bool> go{false};
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            for (int i = 0; i < 1000; ++i) {
                if (hangupReasonFromText("KILLED_WITHOUT_DELETE") != HangupReason::KILLED_WITHOUT_DELETE) ++mismatches;
                if (reallocTargetFromText("PRODUCER") != ReallocTarget::PRODUCER) ++mismatches;
                if (mediaTypeFromText("AUDIO_SHARING") != MediaType::AUDIO_SHARING) ++mismatches;
                if (toString(MuteState::MUTE_PERMANENT) != "MUTE_PERMANENT") ++mismatches;
                if (muteStateFromText("UNMUTE") != MuteState::UNMUTE) ++mismatches;
                if (conversationOptionFromText("RECURRING") != ConversationOption::RECURRING) ++mismatches;
            }
        });
    }
    go = true;
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace vadiz::signaling
