#pragma once

// Enumerations of the commands the client sends (and of the records that reuse
// them): participant kinds, roles, features, media kinds, topology, recording
// privacy, reallocation target and the per-medium mute state. Each is one byte
// wide, 0 is UNKNOWN, and on the wire each value is its upper-case text.
// Also the member names of the "options" object of "change-options".
// Plain values, usable from any thread.

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "vadiz/meta/enum_text.h"
#include "vadiz/signaling/enums_records.h"

namespace vadiz::signaling {

enum class ParticipantType : std::uint8_t { UNKNOWN = 0, GROUP = 1, USER = 2 };
// The participant records call the same enumeration by the name of their key.
using ParticipantIdType = ParticipantType;

enum class ParticipantRole : std::uint8_t { UNKNOWN = 0, CREATOR = 1, ADMIN = 2 };

enum class ConferenceRecordRole : std::uint8_t { UNKNOWN = 0, KING = 1, PAWN = 2 };
using RecordRole = ConferenceRecordRole;

enum class Feature : std::uint8_t { UNKNOWN = 0, ADD_PARTICIPANT = 1, RECORD = 2, MOVIE_SHARE = 3, ASR = 4 };

// The roles each feature is enabled for; written as an object keyed by feature
// text in ascending feature order, the first member for a feature wins on read.
using FeatureRoles = std::map<Feature, std::vector<ParticipantRole>>;

enum class MediaType : std::uint8_t {
    UNKNOWN = 0,
    AUDIO = 1,
    VIDEO = 2,
    SCREEN_SHARING = 3,
    MOVIE_SHARING = 4,
    AUDIO_SHARING = 5,
};

enum class Topology : std::uint8_t { UNKNOWN = 0, DIRECT = 1, SERVER = 2 };

enum class MoviePrivacy : std::uint8_t { UNKNOWN = 0, PUBLIC = 1, FRIENDS = 2, DIRECT_LINK = 3, GROUP_ADMIN = 4 };

enum class ReallocTarget : std::uint8_t { UNKNOWN = 0, PRODUCER = 1, CONSUMER = 2 };

// The mute state the mute-participant command asks for. Not the notifications'
// ConversationMuteState: here UNMUTE exists and MUTE is 2.
enum class MuteState : std::uint8_t { UNKNOWN = 0, UNMUTE = 1, MUTE = 2, MUTE_PERMANENT = 3 };

// Wire texts, found by the JSON field readers and writers through
// argument-dependent lookup. toString gives "UNKNOWN" for any value outside
// the table; the readers give 0 for any text outside it (exact, case-sensitive
// lookup in a table built once on first use, safe from any thread).

constexpr auto enumTexts(ParticipantType) {
    return std::array{
        meta::EnumText{ParticipantType::GROUP, "GROUP"},
        meta::EnumText{ParticipantType::USER, "USER"},
    };
}

constexpr auto enumTexts(ParticipantRole) {
    return std::array{
        meta::EnumText{ParticipantRole::CREATOR, "CREATOR"},
        meta::EnumText{ParticipantRole::ADMIN, "ADMIN"},
    };
}

constexpr auto enumTexts(ConferenceRecordRole) {
    return std::array{
        meta::EnumText{ConferenceRecordRole::KING, "KING"},
        meta::EnumText{ConferenceRecordRole::PAWN, "PAWN"},
    };
}

constexpr auto enumTexts(Feature) {
    return std::array{
        meta::EnumText{Feature::ADD_PARTICIPANT, "ADD_PARTICIPANT"},
        meta::EnumText{Feature::RECORD, "RECORD"},
        meta::EnumText{Feature::MOVIE_SHARE, "MOVIE_SHARE"},
        meta::EnumText{Feature::ASR, "ASR"},
    };
}

constexpr auto enumTexts(MediaType) {
    return std::array{
        meta::EnumText{MediaType::AUDIO, "AUDIO"},
        meta::EnumText{MediaType::VIDEO, "VIDEO"},
        meta::EnumText{MediaType::SCREEN_SHARING, "SCREEN_SHARING"},
        meta::EnumText{MediaType::MOVIE_SHARING, "MOVIE_SHARING"},
        meta::EnumText{MediaType::AUDIO_SHARING, "AUDIO_SHARING"},
    };
}

constexpr auto enumTexts(Topology) {
    return std::array{
        meta::EnumText{Topology::DIRECT, "DIRECT"},
        meta::EnumText{Topology::SERVER, "SERVER"},
    };
}

constexpr auto enumTexts(MoviePrivacy) {
    return std::array{
        meta::EnumText{MoviePrivacy::PUBLIC, "PUBLIC"},
        meta::EnumText{MoviePrivacy::FRIENDS, "FRIENDS"},
        meta::EnumText{MoviePrivacy::DIRECT_LINK, "DIRECT_LINK"},
        meta::EnumText{MoviePrivacy::GROUP_ADMIN, "GROUP_ADMIN"},
    };
}

constexpr auto enumTexts(ReallocTarget) {
    return std::array{
        meta::EnumText{ReallocTarget::PRODUCER, "PRODUCER"},
        meta::EnumText{ReallocTarget::CONSUMER, "CONSUMER"},
    };
}

constexpr auto enumTexts(MuteState) {
    return std::array{
        meta::EnumText{MuteState::UNMUTE, "UNMUTE"},
        meta::EnumText{MuteState::MUTE, "MUTE"},
        meta::EnumText{MuteState::MUTE_PERMANENT, "MUTE_PERMANENT"},
    };
}

inline std::string_view toString(ParticipantType value) { return meta::enumToText(value); }
inline ParticipantType participantTypeFromText(std::string_view text) { return meta::enumFromText<ParticipantType>(text); }

inline std::string_view toString(ParticipantRole value) { return meta::enumToText(value); }
inline ParticipantRole participantRoleFromText(std::string_view text) { return meta::enumFromText<ParticipantRole>(text); }

inline std::string_view toString(ConferenceRecordRole value) { return meta::enumToText(value); }
inline ConferenceRecordRole conferenceRecordRoleFromText(std::string_view text) { return meta::enumFromText<ConferenceRecordRole>(text); }

inline std::string_view toString(Feature value) { return meta::enumToText(value); }
inline Feature featureFromText(std::string_view text) { return meta::enumFromText<Feature>(text); }

inline std::string_view toString(MediaType value) { return meta::enumToText(value); }
inline MediaType mediaTypeFromText(std::string_view text) { return meta::enumFromText<MediaType>(text); }

inline std::string_view toString(Topology value) { return meta::enumToText(value); }
inline Topology topologyFromText(std::string_view text) { return meta::enumFromText<Topology>(text); }

inline std::string_view toString(MoviePrivacy value) { return meta::enumToText(value); }
inline MoviePrivacy moviePrivacyFromText(std::string_view text) { return meta::enumFromText<MoviePrivacy>(text); }

inline std::string_view toString(ReallocTarget value) { return meta::enumToText(value); }
inline ReallocTarget reallocTargetFromText(std::string_view text) { return meta::enumFromText<ReallocTarget>(text); }

inline std::string_view toString(MuteState value) { return meta::enumToText(value); }
// "UNMUTE" 1, "MUTE" 2, "MUTE_PERMANENT" 3; any other text (lower case and the
// empty text included) 0. Reads the values of the "muteStates" object.
inline MuteState muteStateFromText(std::string_view text) { return meta::enumFromText<MuteState>(text); }

// Member name of an option in the "options" object of "change-options": the
// option's text, "UNKNOWN" for 0 and the empty name for a value we have no
// text for, so that an option added later by the server is never sent as a
// known one. The reverse is conversationOptionFromText (enums_records.h).
std::string_view changeOptionsName(ConversationOption value);

} // namespace vadiz::signaling
