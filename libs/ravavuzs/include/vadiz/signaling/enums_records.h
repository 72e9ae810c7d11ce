#pragma once

// Enumerations carried by the conversation, participant and room records of
// incoming signaling messages. Each is one byte wide, 0 is UNKNOWN, and on the
// wire each value is its upper-case text; a text we do not know (lower case
// included) reads as 0 without an error. Plain values, usable from any thread.

#include <array>
#include <cstdint>
#include <string_view>

#include "vadiz/meta/enum_text.h"
#include "vadiz/participant_key.h"

namespace vadiz::signaling {

enum class ConversationState : std::uint8_t { UNKNOWN = 0, STARTED = 1, ACTIVE = 2, ENDED = 3 };

enum class ParticipantCallState : std::uint8_t {
    UNKNOWN = 0,
    CALLED = 1,
    ACCEPTED = 2,
    REJECTED = 3,
    HUNGUP = 4,
};

enum class ParticipantPermission : std::uint8_t { UNKNOWN = 0, MUTE_PARTICIPANTS = 1, REMOVE_JOIN_LINK = 2 };

enum class PeerType : std::uint8_t { UNKNOWN = 0, WEB_SOCKET = 1, REMOTE = 2 };

// The mute state held per medium in MuteStates. Named apart from the
// mute-participant command's MuteState, which has UNMUTE and numbers MUTE 2:
// "UNMUTE" in a received record reads as UNKNOWN.
enum class ConversationMuteState : std::uint8_t { UNKNOWN = 0, MUTE = 1, MUTE_PERMANENT = 2 };

enum class MovieSource : std::uint8_t { UNKNOWN = 0, STREAM = 1, MOVIE = 2 };

enum class RecordType : std::uint8_t { UNKNOWN = 0, STREAM = 1, RECORD = 2 };

enum class ConversationOption : std::uint8_t {
    UNKNOWN = 0,
    REQUIRE_AUTH_TO_JOIN = 1,
    AUDIENCE_MODE = 2,
    WAITING_HALL = 3,
    FEEDBACK = 4,
    RECURRING = 5,
    ASR = 6,
};

enum class RoomEventType : std::uint8_t { UNKNOWN = 0, UPDATE = 1, REMOVE = 2, ACTIVATE = 3, TIMEOUT = 4 };

enum class ParticipantListType : std::uint8_t { UNKNOWN = 0, GRID = 1, SIDE = 2, ADMIN = 3 };

enum class MediaSettingsChangeReason : std::uint8_t { UNKNOWN = 0, SYSTEM = 1, USER = 2 };

enum class ChatRoomEventType : std::uint8_t { UNKNOWN = 0, ATTENDEE = 1, HAND_UP = 2 };

// Earlier names of the enumerations above, kept for code written against them.
using ConversationStatus = ConversationState;
using PeerIdType = PeerType;
using MovieShareSource = MovieSource;
using RoomsUpdateType = RoomEventType;
using ForceMediaSettingsReason = MediaSettingsChangeReason;

// The external-id type of the signaling records is the participant key's.
using ExternalIdType = vadiz::ExternalIdType;

// Wire texts, read and written by the field steps of vadiz/meta/json_archive.h.
constexpr auto enumTexts(ConversationState) {
    return std::array{
        meta::EnumText{ConversationState::STARTED, "STARTED"},
        meta::EnumText{ConversationState::ACTIVE, "ACTIVE"},
        meta::EnumText{ConversationState::ENDED, "ENDED"},
    };
}

constexpr auto enumTexts(ParticipantCallState) {
    return std::array{
        meta::EnumText{ParticipantCallState::CALLED, "CALLED"},
        meta::EnumText{ParticipantCallState::ACCEPTED, "ACCEPTED"},
        meta::EnumText{ParticipantCallState::REJECTED, "REJECTED"},
        meta::EnumText{ParticipantCallState::HUNGUP, "HUNGUP"},
    };
}

constexpr auto enumTexts(ParticipantPermission) {
    return std::array{
        meta::EnumText{ParticipantPermission::MUTE_PARTICIPANTS, "MUTE_PARTICIPANTS"},
        meta::EnumText{ParticipantPermission::REMOVE_JOIN_LINK, "REMOVE_JOIN_LINK"},
    };
}

constexpr auto enumTexts(PeerType) {
    return std::array{
        meta::EnumText{PeerType::WEB_SOCKET, "WEB_SOCKET"},
        meta::EnumText{PeerType::REMOTE, "REMOTE"},
    };
}

constexpr auto enumTexts(ConversationMuteState) {
    return std::array{
        meta::EnumText{ConversationMuteState::MUTE, "MUTE"},
        meta::EnumText{ConversationMuteState::MUTE_PERMANENT, "MUTE_PERMANENT"},
    };
}

constexpr auto enumTexts(MovieSource) {
    return std::array{
        meta::EnumText{MovieSource::STREAM, "STREAM"},
        meta::EnumText{MovieSource::MOVIE, "MOVIE"},
    };
}

constexpr auto enumTexts(RecordType) {
    return std::array{
        meta::EnumText{RecordType::STREAM, "STREAM"},
        meta::EnumText{RecordType::RECORD, "RECORD"},
    };
}

constexpr auto enumTexts(ConversationOption) {
    return std::array{
        meta::EnumText{ConversationOption::REQUIRE_AUTH_TO_JOIN, "REQUIRE_AUTH_TO_JOIN"},
        meta::EnumText{ConversationOption::AUDIENCE_MODE, "AUDIENCE_MODE"},
        meta::EnumText{ConversationOption::WAITING_HALL, "WAITING_HALL"},
        meta::EnumText{ConversationOption::FEEDBACK, "FEEDBACK"},
        meta::EnumText{ConversationOption::RECURRING, "RECURRING"},
        meta::EnumText{ConversationOption::ASR, "ASR"},
    };
}

constexpr auto enumTexts(RoomEventType) {
    return std::array{
        meta::EnumText{RoomEventType::UPDATE, "UPDATE"},
        meta::EnumText{RoomEventType::REMOVE, "REMOVE"},
        meta::EnumText{RoomEventType::ACTIVATE, "ACTIVATE"},
        meta::EnumText{RoomEventType::TIMEOUT, "TIMEOUT"},
    };
}

constexpr auto enumTexts(ParticipantListType) {
    return std::array{
        meta::EnumText{ParticipantListType::GRID, "GRID"},
        meta::EnumText{ParticipantListType::SIDE, "SIDE"},
        meta::EnumText{ParticipantListType::ADMIN, "ADMIN"},
    };
}

constexpr auto enumTexts(MediaSettingsChangeReason) {
    return std::array{
        meta::EnumText{MediaSettingsChangeReason::SYSTEM, "SYSTEM"},
        meta::EnumText{MediaSettingsChangeReason::USER, "USER"},
    };
}

constexpr auto enumTexts(ChatRoomEventType) {
    return std::array{
        meta::EnumText{ChatRoomEventType::ATTENDEE, "ATTENDEE"},
        meta::EnumText{ChatRoomEventType::HAND_UP, "HAND_UP"},
    };
}

// toString gives "UNKNOWN" for any value outside the table; the readers give 0
// for any text outside it (exact, case-sensitive lookup in a table built once on
// first use, safe from any thread).
inline std::string_view toString(ConversationState value) { return meta::enumToText(value); }
inline ConversationState conversationStateFromText(std::string_view text) { return meta::enumFromText<ConversationState>(text); }

inline std::string_view toString(ParticipantCallState value) { return meta::enumToText(value); }
inline ParticipantCallState participantCallStateFromText(std::string_view text) { return meta::enumFromText<ParticipantCallState>(text); }

inline std::string_view toString(ParticipantPermission value) { return meta::enumToText(value); }
inline ParticipantPermission participantPermissionFromText(std::string_view text) { return meta::enumFromText<ParticipantPermission>(text); }

inline std::string_view toString(PeerType value) { return meta::enumToText(value); }
inline PeerType peerTypeFromText(std::string_view text) { return meta::enumFromText<PeerType>(text); }

inline std::string_view toString(ConversationMuteState value) { return meta::enumToText(value); }
inline ConversationMuteState conversationMuteStateFromText(std::string_view text) { return meta::enumFromText<ConversationMuteState>(text); }

inline std::string_view toString(MovieSource value) { return meta::enumToText(value); }
inline MovieSource movieSourceFromText(std::string_view text) { return meta::enumFromText<MovieSource>(text); }

inline std::string_view toString(RecordType value) { return meta::enumToText(value); }
inline RecordType recordTypeFromText(std::string_view text) { return meta::enumFromText<RecordType>(text); }

inline std::string_view toString(ConversationOption value) { return meta::enumToText(value); }
inline ConversationOption conversationOptionFromText(std::string_view text) { return meta::enumFromText<ConversationOption>(text); }

inline std::string_view toString(RoomEventType value) { return meta::enumToText(value); }
inline RoomEventType roomEventTypeFromText(std::string_view text) { return meta::enumFromText<RoomEventType>(text); }

inline std::string_view toString(ParticipantListType value) { return meta::enumToText(value); }
inline ParticipantListType participantListTypeFromText(std::string_view text) { return meta::enumFromText<ParticipantListType>(text); }

inline std::string_view toString(MediaSettingsChangeReason value) { return meta::enumToText(value); }
inline MediaSettingsChangeReason mediaSettingsChangeReasonFromText(std::string_view text) { return meta::enumFromText<MediaSettingsChangeReason>(text); }

inline std::string_view toString(ChatRoomEventType value) { return meta::enumToText(value); }
inline ChatRoomEventType chatRoomEventTypeFromText(std::string_view text) { return meta::enumFromText<ChatRoomEventType>(text); }

// The wire texts of the external-id type differ from the key module's printed
// names: 1 "Orbo", 2 "ANONYM", 3 "NUVIO", "UNKNOWN" for anything else; reading
// is exact and case-sensitive and gives 0 for any other text.
std::string_view externalIdTypeText(vadiz::ExternalIdType value);
vadiz::ExternalIdType externalIdTypeFromText(std::string_view text);

} // namespace vadiz::signaling
