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

enum class ConversationStatus : std::uint8_t { UNKNOWN = 0, STARTED = 1, ACTIVE = 2, ENDED = 3 };

enum class ParticipantCallState : std::uint8_t {
    UNKNOWN = 0,
    CALLED = 1,
    ACCEPTED = 2,
    REJECTED = 3,
    HUNGUP = 4,
};

enum class ParticipantPermission : std::uint8_t { UNKNOWN = 0, MUTE_PARTICIPANTS = 1, REMOVE_JOIN_LINK = 2 };

enum class PeerIdType : std::uint8_t { UNKNOWN = 0, WEB_SOCKET = 1, REMOTE = 2 };

// Not the mute-participant command's MuteState: this one has no UNMUTE and
// numbers MUTE 1, so "UNMUTE" in a notification reads as UNKNOWN.
enum class ConversationMuteState : std::uint8_t { UNKNOWN = 0, MUTE = 1, MUTE_PERMANENT = 2 };

enum class MovieShareSource : std::uint8_t { UNKNOWN = 0, STREAM = 1, MOVIE = 2 };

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

enum class RoomsUpdateType : std::uint8_t { UNKNOWN = 0, UPDATE = 1, REMOVE = 2, ACTIVATE = 3, TIMEOUT = 4 };

enum class ParticipantListType : std::uint8_t { UNKNOWN = 0, GRID = 1, SIDE = 2, ADMIN = 3 };

enum class ForceMediaSettingsReason : std::uint8_t { UNKNOWN = 0, SYSTEM = 1, USER = 2 };

enum class ChatRoomEventType : std::uint8_t { UNKNOWN = 0, ATTENDEE = 1, HAND_UP = 2 };

// Wire texts, read and written by the field steps of vadiz/meta/json_archive.h.
constexpr auto enumTexts(ConversationStatus) {
    return std::array{
        meta::EnumText{ConversationStatus::STARTED, "STARTED"},
        meta::EnumText{ConversationStatus::ACTIVE, "ACTIVE"},
        meta::EnumText{ConversationStatus::ENDED, "ENDED"},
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

constexpr auto enumTexts(PeerIdType) {
    return std::array{
        meta::EnumText{PeerIdType::WEB_SOCKET, "WEB_SOCKET"},
        meta::EnumText{PeerIdType::REMOTE, "REMOTE"},
    };
}

constexpr auto enumTexts(ConversationMuteState) {
    return std::array{
        meta::EnumText{ConversationMuteState::MUTE, "MUTE"},
        meta::EnumText{ConversationMuteState::MUTE_PERMANENT, "MUTE_PERMANENT"},
    };
}

constexpr auto enumTexts(MovieShareSource) {
    return std::array{
        meta::EnumText{MovieShareSource::STREAM, "STREAM"},
        meta::EnumText{MovieShareSource::MOVIE, "MOVIE"},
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

constexpr auto enumTexts(RoomsUpdateType) {
    return std::array{
        meta::EnumText{RoomsUpdateType::UPDATE, "UPDATE"},
        meta::EnumText{RoomsUpdateType::REMOVE, "REMOVE"},
        meta::EnumText{RoomsUpdateType::ACTIVATE, "ACTIVATE"},
        meta::EnumText{RoomsUpdateType::TIMEOUT, "TIMEOUT"},
    };
}

constexpr auto enumTexts(ParticipantListType) {
    return std::array{
        meta::EnumText{ParticipantListType::GRID, "GRID"},
        meta::EnumText{ParticipantListType::SIDE, "SIDE"},
        meta::EnumText{ParticipantListType::ADMIN, "ADMIN"},
    };
}

constexpr auto enumTexts(ForceMediaSettingsReason) {
    return std::array{
        meta::EnumText{ForceMediaSettingsReason::SYSTEM, "SYSTEM"},
        meta::EnumText{ForceMediaSettingsReason::USER, "USER"},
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
inline std::string_view toString(ConversationStatus value) { return meta::enumToText(value); }
inline ConversationStatus conversationStatusFromText(std::string_view text) { return meta::enumFromText<ConversationStatus>(text); }

inline std::string_view toString(ParticipantCallState value) { return meta::enumToText(value); }
inline ParticipantCallState participantCallStateFromText(std::string_view text) { return meta::enumFromText<ParticipantCallState>(text); }

inline std::string_view toString(ParticipantPermission value) { return meta::enumToText(value); }
inline ParticipantPermission participantPermissionFromText(std::string_view text) { return meta::enumFromText<ParticipantPermission>(text); }

inline std::string_view toString(PeerIdType value) { return meta::enumToText(value); }
inline PeerIdType peerIdTypeFromText(std::string_view text) { return meta::enumFromText<PeerIdType>(text); }

inline std::string_view toString(ConversationMuteState value) { return meta::enumToText(value); }
inline ConversationMuteState conversationMuteStateFromText(std::string_view text) { return meta::enumFromText<ConversationMuteState>(text); }

inline std::string_view toString(MovieShareSource value) { return meta::enumToText(value); }
inline MovieShareSource movieShareSourceFromText(std::string_view text) { return meta::enumFromText<MovieShareSource>(text); }

inline std::string_view toString(RecordType value) { return meta::enumToText(value); }
inline RecordType recordTypeFromText(std::string_view text) { return meta::enumFromText<RecordType>(text); }

inline std::string_view toString(ConversationOption value) { return meta::enumToText(value); }
inline ConversationOption conversationOptionFromText(std::string_view text) { return meta::enumFromText<ConversationOption>(text); }

inline std::string_view toString(RoomsUpdateType value) { return meta::enumToText(value); }
inline RoomsUpdateType roomsUpdateTypeFromText(std::string_view text) { return meta::enumFromText<RoomsUpdateType>(text); }

inline std::string_view toString(ParticipantListType value) { return meta::enumToText(value); }
inline ParticipantListType participantListTypeFromText(std::string_view text) { return meta::enumFromText<ParticipantListType>(text); }

inline std::string_view toString(ForceMediaSettingsReason value) { return meta::enumToText(value); }
inline ForceMediaSettingsReason forceMediaSettingsReasonFromText(std::string_view text) { return meta::enumFromText<ForceMediaSettingsReason>(text); }

inline std::string_view toString(ChatRoomEventType value) { return meta::enumToText(value); }
inline ChatRoomEventType chatRoomEventTypeFromText(std::string_view text) { return meta::enumFromText<ChatRoomEventType>(text); }

// The external-id type is vadiz::ExternalIdType; in signaling its texts are
// "ORBO", "ANONYM" and "KALDO", with "UNKNOWN" for anything else.
std::string_view externalIdTypeText(vadiz::ExternalIdType value);
vadiz::ExternalIdType externalIdTypeFromText(std::string_view text);

} // namespace vadiz::signaling
