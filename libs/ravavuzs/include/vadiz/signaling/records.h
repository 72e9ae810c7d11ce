#pragma once

// The participant and conversation records that signaling messages carry
// ("connection", "participant-joined", responses with participant lists, the
// rooms of "update-rooms"...). Plain values, read once by the message's
// deserializer on the dispatcher's queue and then handed around by copy or
// const reference; written where a command carries them.
//
// Every record is value-initialized before it is read: zero numbers, false
// flags, empty texts, lists, maps and optionals, 0 for enumerations. Members
// are named by their JSON key and declared in the order the keys are read and
// written; equality compares them in that order.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/participant_key.h"
#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/enums_records.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/participant_state_record.h"

namespace cereal {
class JSONInputArchive;
class JSONOutputArchive;
} // namespace cereal

namespace vadiz::signaling {

// The signaling peer of a participant's device.
struct PeerId {
    std::optional<std::int64_t> id;
    std::optional<PeerType> type;

    bool operator==(const PeerId&) const = default;
};

// An external identity of a participant: a text id and the provider it is
// from; the type travels as "Orbo", "ANONYM", "NUVIO" or "UNKNOWN".
struct ExternalId {
    std::string id;
    ExternalIdType type{};

    bool operator==(const ExternalId&) const = default;
};

// The media that the server holds muted, one member per medium; a medium
// without a key has no mute state.
struct MuteStates {
    std::optional<ConversationMuteState> AUDIO;
    std::optional<ConversationMuteState> VIDEO;
    std::optional<ConversationMuteState> SCREEN_SHARING;
    std::optional<ConversationMuteState> MOVIE_SHARING;
    std::optional<ConversationMuteState> AUDIO_SHARING;

    bool operator==(const MuteStates&) const = default;
};

// One preview picture of a shared movie.
struct MovieThumbnail {
    std::string url;
    std::int32_t width{};
    std::int32_t height{};

    bool operator==(const MovieThumbnail&) const = default;
};

// A movie or live stream shown to the conversation.
struct MovieShareInfo {
    std::int64_t movieId{};
    std::optional<std::string> externalMovieId;
    std::string initiatorId;
    std::string title;
    MovieSource source{};
    std::optional<std::int32_t> duration;
    std::optional<std::vector<MovieThumbnail>> thumbnails;

    bool operator==(const MovieShareInfo&) const = default;
};

// A running recording or broadcast; "roleMap" maps a participant token to
// its recording role.
struct ConversationRecordInfo {
    std::int64_t recordMovieId{};
    RecordType recordType{};
    std::string initiator;
    std::map<std::string, ConferenceRecordRole> roleMap;
    std::int64_t recordStartTime{};
    std::optional<std::string> recordExternalMovieId;
    std::optional<std::string> recordExternalOwnerId;
    std::optional<std::string> recordName;

    bool operator==(const ConversationRecordInfo&) const = default;
};

// A running speech-recognition session.
struct AsrInfo {
    std::string initiatorId;
    std::int64_t movieId{};

    bool operator==(const AsrInfo&) const = default;
};

// One participant: one device of a user or group, or an external identity.
struct Participant {
    std::optional<std::int64_t> id;
    std::optional<ParticipantType> idType;
    std::optional<std::int8_t> deviceIdx;
    std::optional<ExternalId> externalId;
    std::optional<std::string> decorativeUserId;
    std::optional<ExternalId> decorativeExternalUserId;
    ParticipantCallState state{};
    std::optional<PeerId> peerId;
    std::optional<std::vector<std::int64_t>> responders;
    std::optional<std::vector<ParticipantType>> responderTypes;
    std::optional<std::vector<ParticipantPermission>> permissions;
    MediaSettings mediaSettings;
    std::optional<ParticipantStateRecord> participantState;
    std::optional<std::vector<ParticipantRole>> roles;
    std::optional<bool> restricted;
    std::optional<MuteStates> muteStates;
    std::optional<std::vector<MediaType>> unmuteOptions;
    std::optional<std::vector<MovieShareInfo>> movieShareInfos;

    bool operator==(const Participant&) const = default;
};

// The call as the server holds it.
struct Conversation {
    std::string id;
    ConversationState state{};
    Topology topology{};
    std::optional<std::vector<Participant>> participants;
    std::int32_t participantsLimit{};
    std::optional<std::vector<Feature>> features;
    std::optional<FeatureRoles> featuresPerRole;
    std::optional<std::int64_t> multichatId;
    std::optional<std::int64_t> quilloMultichatId;
    std::optional<ConversationRecordInfo> recordInfo;
    std::optional<std::string> joinLink;
    std::optional<std::string> pinnedParticipantId;
    std::optional<MuteStates> muteStates;
    std::optional<std::vector<ConversationOption>> options;
    std::optional<AsrInfo> asrInfo;

    bool operator==(const Conversation&) const = default;
};

// JSON mapping (records_json.cpp): the archive's current node is the object
// that holds the record's keys; keys are read and written in member order
// through the field steps of vadiz/meta/json_archive.h.
void loadJson(cereal::JSONInputArchive& ar, PeerId& record);
void saveJson(cereal::JSONOutputArchive& ar, const PeerId& record);
void loadJson(cereal::JSONInputArchive& ar, ExternalId& record);
void saveJson(cereal::JSONOutputArchive& ar, const ExternalId& record);
void loadJson(cereal::JSONInputArchive& ar, MuteStates& record);
void saveJson(cereal::JSONOutputArchive& ar, const MuteStates& record);
void loadJson(cereal::JSONInputArchive& ar, MovieThumbnail& record);
void saveJson(cereal::JSONOutputArchive& ar, const MovieThumbnail& record);
void loadJson(cereal::JSONInputArchive& ar, MovieShareInfo& record);
void saveJson(cereal::JSONOutputArchive& ar, const MovieShareInfo& record);
void loadJson(cereal::JSONInputArchive& ar, ConversationRecordInfo& record);
void saveJson(cereal::JSONOutputArchive& ar, const ConversationRecordInfo& record);
void loadJson(cereal::JSONInputArchive& ar, AsrInfo& record);
void saveJson(cereal::JSONOutputArchive& ar, const AsrInfo& record);
void loadJson(cereal::JSONInputArchive& ar, Participant& record);
void saveJson(cereal::JSONOutputArchive& ar, const Participant& record);
void loadJson(cereal::JSONInputArchive& ar, Conversation& record);
void saveJson(cereal::JSONOutputArchive& ar, const Conversation& record);

} // namespace vadiz::signaling
