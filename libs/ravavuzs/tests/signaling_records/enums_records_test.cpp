// Wire texts of the record enumerations: every table entry both ways, UNKNOWN
// for values outside the table, 0 for any text outside it.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "vadiz/signaling/enums_records.h"

namespace vadiz::signaling {
namespace {

struct EnumCase {
    std::string name;
    std::vector<std::string_view> texts; // index = value, 0 = UNKNOWN
    std::string (*toText)(std::uint8_t);
    std::uint8_t (*fromText)(std::string_view);
    friend void PrintTo(const EnumCase& c, std::ostream* os) { *os << c.name; }
};

template <class E, std::string_view (*ToText)(E), E (*FromText)(std::string_view)>
EnumCase makeCase(std::string name, std::vector<std::string_view> texts)
{
    return {std::move(name), std::move(texts),
            [](std::uint8_t value) { return std::string(ToText(static_cast<E>(value))); },
            [](std::string_view text) { return static_cast<std::uint8_t>(FromText(text)); }};
}

std::vector<EnumCase> enumCases()
{
    return {
        makeCase<ConversationState, toString, conversationStateFromText>(
            "ConversationState", {"UNKNOWN", "STARTED", "ACTIVE", "ENDED"}),
        makeCase<ParticipantCallState, toString, participantCallStateFromText>(
            "ParticipantCallState", {"UNKNOWN", "CALLED", "ACCEPTED", "REJECTED", "HUNGUP"}),
        makeCase<ParticipantPermission, toString, participantPermissionFromText>(
            "ParticipantPermission", {"UNKNOWN", "MUTE_PARTICIPANTS", "REMOVE_JOIN_LINK"}),
        makeCase<PeerType, toString, peerTypeFromText>("PeerType", {"UNKNOWN", "WEB_SOCKET", "REMOTE"}),
        makeCase<ConversationMuteState, toString, conversationMuteStateFromText>(
            "ConversationMuteState", {"UNKNOWN", "MUTE", "MUTE_PERMANENT"}),
        makeCase<MovieSource, toString, movieSourceFromText>("MovieSource",
                                                                       {"UNKNOWN", "STREAM", "MOVIE"}),
        makeCase<RecordType, toString, recordTypeFromText>("RecordType", {"UNKNOWN", "STREAM", "RECORD"}),
        makeCase<ConversationOption, toString, conversationOptionFromText>(
            "ConversationOption",
            {"UNKNOWN", "REQUIRE_AUTH_TO_JOIN", "AUDIENCE_MODE", "WAITING_HALL", "FEEDBACK", "RECURRING", "ASR"}),
        makeCase<RoomEventType, toString, roomEventTypeFromText>(
            "RoomEventType", {"UNKNOWN", "UPDATE", "REMOVE", "ACTIVATE", "TIMEOUT"}),
        makeCase<ParticipantListType, toString, participantListTypeFromText>("ParticipantListType",
                                                                             {"UNKNOWN", "GRID", "SIDE", "ADMIN"}),
        makeCase<MediaSettingsChangeReason, toString, mediaSettingsChangeReasonFromText>(
            "MediaSettingsChangeReason", {"UNKNOWN", "SYSTEM", "USER"}),
        makeCase<ChatRoomEventType, toString, chatRoomEventTypeFromText>("ChatRoomEventType",
                                                                         {"UNKNOWN", "ATTENDEE", "HAND_UP"}),
        makeCase<vadiz::ExternalIdType, externalIdTypeText, externalIdTypeFromText>(
            "ExternalIdType", {"UNKNOWN", "Orbo", "ANONYM", "NUVIO"}),
    };
}

class RecordEnumTexts : public ::testing::TestWithParam<EnumCase> {};

TEST_P(RecordEnumTexts, EveryValueHasItsTextBothWays)
{
    const auto& c = GetParam();
    for (std::size_t value = 0; value < c.texts.size(); ++value) {
        EXPECT_EQ(c.toText(static_cast<std::uint8_t>(value)), c.texts[value]) << value;
        if (value > 0) {
            EXPECT_EQ(c.fromText(c.texts[value]), value) << c.texts[value];
        }
    }
}

TEST_P(RecordEnumTexts, ValuesOutsideTheTableWriteUnknown)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.toText(static_cast<std::uint8_t>(c.texts.size())), "UNKNOWN");
    EXPECT_EQ(c.toText(255), "UNKNOWN");
}

TEST_P(RecordEnumTexts, TextsOutsideTheTableReadZero)
{
    const auto& c = GetParam();
    for (const std::string_view text : {"UNKNOWN", "", "BOGUS", " ", "\xff"}) {
        EXPECT_EQ(c.fromText(text), 0) << text;
    }
    // The lookup is exact and case-sensitive: lower case and padding miss.
    for (std::size_t value = 1; value < c.texts.size(); ++value) {
        std::string lower(c.texts[value]);
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_EQ(c.fromText(lower), 0) << lower;
        EXPECT_EQ(c.fromText(std::string(c.texts[value]) + " "), 0) << c.texts[value];
    }
}

INSTANTIATE_TEST_SUITE_P(AllRecordEnums, RecordEnumTexts, ::testing::ValuesIn(enumCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RecordEnumTexts, NotificationMuteStateIsNotTheCommandMuteState)
{
    // "UNMUTE" exists only for the command; in a record it is unknown.
    EXPECT_EQ(conversationMuteStateFromText("UNMUTE"), ConversationMuteState::UNKNOWN);
    EXPECT_EQ(conversationMuteStateFromText("MUTE"), ConversationMuteState::MUTE);
    EXPECT_EQ(static_cast<int>(ConversationMuteState::MUTE), 1);
}

} // namespace
} // namespace vadiz::signaling
