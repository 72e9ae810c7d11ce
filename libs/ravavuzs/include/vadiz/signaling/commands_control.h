#pragma once

// Commands that steer the call: topology switch, recording, media-server
// reallocation, speech recognition, chat, roles, feature permissions, remote
// muting, pinning, promotion, conversation options, server-side processing
// and media modifiers, feedback, shared movies and debug dumps. Plain value
// records made by the caller, handed to the send path, which fills the base
// and writes them as compact JSON; members are named by their keys and
// declared in wire order. An optional member is left out of the text when
// empty and reads as empty when its value is missing or of another kind.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/basic_movie_info.h"
#include "vadiz/signaling/commands_base.h"
#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/enums_records.h"
#include "vadiz/signaling/json_value.h"
#include "vadiz/signaling/records_media.h"

namespace vadiz::signaling {

struct SwitchTopologyCommand : CommandBase {
    static constexpr char kWireName[] = "switch-topology";
    Topology topology{};
    std::optional<bool> force;

    friend bool operator==(const SwitchTopologyCommand&, const SwitchTopologyCommand&) = default;
};

struct RecordStartCommand : CommandBase {
    static constexpr char kWireName[] = "record-start";
    std::optional<std::int64_t> movieId;
    std::optional<std::string> name;
    std::optional<std::string> desc;
    std::optional<MoviePrivacy> privacy;
    std::optional<bool> stream;
    std::optional<std::int64_t> groupId;
    std::optional<std::string> albumId;
    std::optional<std::int64_t> roomId;

    friend bool operator==(const RecordStartCommand&, const RecordStartCommand&) = default;
};

struct RecordStopCommand : CommandBase {
    static constexpr char kWireName[] = "record-stop";
    std::optional<std::int64_t> roomId;
    std::optional<bool> remove;

    friend bool operator==(const RecordStopCommand&, const RecordStopCommand&) = default;
};

struct RecordSetRoleCommand : CommandBase {
    static constexpr char kWireName[] = "record-set-role";
    ParticipantType participantType{};
    std::int64_t participantId{};
    std::optional<ConferenceRecordRole> role;
    std::optional<std::int64_t> roomId;

    friend bool operator==(const RecordSetRoleCommand&, const RecordSetRoleCommand&) = default;
};

struct RequestReallocCommand : CommandBase {
    static constexpr char kWireName[] = "request-realloc";
    ReallocTarget target{};

    friend bool operator==(const RequestReallocCommand&, const RequestReallocCommand&) = default;
};

// "request-asr" with "start" left out when empty.
struct RequestASRCommand : CommandBase {
    static constexpr char kWireName[] = "request-asr";
    std::optional<bool> start;

    friend bool operator==(const RequestASRCommand&, const RequestASRCommand&) = default;
};

// "request-asr" that always carries "start".
struct RequestASRCommand2 : CommandBase {
    static constexpr char kWireName[] = "request-asr";
    bool start{};

    friend bool operator==(const RequestASRCommand2&, const RequestASRCommand2&) = default;
};

struct ChatMessageCommand : CommandBase {
    static constexpr char kWireName[] = "chat-message";
    JsonValue message;
    // When present, the one participant the message is for.
    std::optional<std::int64_t> participantId;
    std::optional<ParticipantType> participantType;

    friend bool operator==(const ChatMessageCommand&, const ChatMessageCommand&) = default;
};

// Chat history paging. Nothing sends it yet; it is named after the response
// that answers it.
struct ChatHistoryCommand : CommandBase {
    static constexpr char kWireName[] = "chat-history";
    std::optional<std::int32_t> offset;
    std::optional<std::int32_t> count;

    friend bool operator==(const ChatHistoryCommand&, const ChatHistoryCommand&) = default;
};

struct GrantRolesCommand : CommandBase {
    static constexpr char kWireName[] = "grant-roles";
    // Signaling token of the participant.
    std::string participantId;
    std::vector<ParticipantRole> roles;
    // true takes the listed roles away, false grants them.
    bool revoke{};

    friend bool operator==(const GrantRolesCommand&, const GrantRolesCommand&) = default;
};

struct EnableFeatureForRolesCommand : CommandBase {
    static constexpr char kWireName[] = "enable-feature-for-roles";
    Feature feature{};
    std::vector<ParticipantRole> roles;

    friend bool operator==(const EnableFeatureForRolesCommand&, const EnableFeatureForRolesCommand&) = default;
};

struct MuteParticipantCommand : CommandBase {
    static constexpr char kWireName[] = "mute-participant";
    // Signaling token of the participant; empty means everyone.
    std::optional<std::string> participantId;
    std::optional<std::map<MediaType, MuteState>> muteStates;
    std::optional<std::vector<MediaType>> requestedMedia;
    std::optional<std::int64_t> roomId;

    friend bool operator==(const MuteParticipantCommand&, const MuteParticipantCommand&) = default;
};

struct PutHandsDownCommand : CommandBase {
    static constexpr char kWireName[] = "put-hands-down";

    friend bool operator==(const PutHandsDownCommand&, const PutHandsDownCommand&) = default;
};

struct PinParticipantCommand : CommandBase {
    static constexpr char kWireName[] = "pin-participant";
    // Signaling token of the participant.
    std::string participantId;
    bool unpin{};
    // Session room the pin applies to; empty for the main call.
    std::optional<std::int64_t> roomId;

    friend bool operator==(const PinParticipantCommand&, const PinParticipantCommand&) = default;
};

struct UpdateMediaModifiersCommand : CommandBase {
    static constexpr char kWireName[] = "update-media-modifiers";
    MediaModifiers mediaModifiers;

    friend bool operator==(const UpdateMediaModifiersCommand&, const UpdateMediaModifiersCommand&) = default;
};

struct SwitchBackendProcessingCommand : CommandBase {
    static constexpr char kWireName[] = "switch-backend-processing";
    std::optional<bool> animoji;

    friend bool operator==(const SwitchBackendProcessingCommand&, const SwitchBackendProcessingCommand&) = default;
};

struct ChangeOptionsCommand : CommandBase {
    static constexpr char kWireName[] = "change-options";
    // One member per option, named by changeOptionsName; on read the first of
    // two members naming the same option wins.
    std::map<ConversationOption, bool> options;

    friend bool operator==(const ChangeOptionsCommand&, const ChangeOptionsCommand&) = default;
};

// Asking to be promoted. Nothing sends it yet; it is named after the response
// that answers it.
struct RequestPromotionCommand : CommandBase {
    static constexpr char kWireName[] = "request-promotion";
    std::optional<bool> unrequest;

    friend bool operator==(const RequestPromotionCommand&, const RequestPromotionCommand&) = default;
};

struct PromoteParticipantCommand : CommandBase {
    static constexpr char kWireName[] = "promote-participant";
    // Signaling token of the participant.
    std::optional<std::string> participantId;
    std::optional<bool> demote;

    friend bool operator==(const PromoteParticipantCommand&, const PromoteParticipantCommand&) = default;
};

struct AcceptPromotionCommand : CommandBase {
    static constexpr char kWireName[] = "accept-promotion";
    std::optional<bool> reject;

    friend bool operator==(const AcceptPromotionCommand&, const AcceptPromotionCommand&) = default;
};

struct FeedbackCommand : CommandBase {
    static constexpr char kWireName[] = "feedback";
    std::string key;

    friend bool operator==(const FeedbackCommand&, const FeedbackCommand&) = default;
};

struct AddMovieCommand : CommandBase {
    static constexpr char kWireName[] = "add-movie";
    std::int64_t movieId{};
    double gain{};
    vadiz::BasicMovieInfo metadata;

    friend bool operator==(const AddMovieCommand&, const AddMovieCommand&) = default;
};

struct RemoveMovieCommand : CommandBase {
    static constexpr char kWireName[] = "remove-movie";
    std::int64_t movieId{};

    friend bool operator==(const RemoveMovieCommand&, const RemoveMovieCommand&) = default;
};

struct UpdateMovieCommand : CommandBase {
    static constexpr char kWireName[] = "update-movie";
    std::int64_t movieId{};
    std::optional<double> gain;
    std::optional<bool> pause;
    std::optional<std::int32_t> offset;
    std::optional<bool> mute;

    friend bool operator==(const UpdateMovieCommand&, const UpdateMovieCommand&) = default;
};

struct CreateDumpsCommand : CommandBase {
    static constexpr char kWireName[] = "collect-debug-dump";
    std::int64_t durationSeconds{};

    friend bool operator==(const CreateDumpsCommand&, const CreateDumpsCommand&) = default;
};

struct StartASRCommand : CommandBase {
    static constexpr char kWireName[] = "asr-start";
    std::optional<std::int64_t> roomId;

    friend bool operator==(const StartASRCommand&, const StartASRCommand&) = default;
};

struct StopASRCommand : CommandBase {
    static constexpr char kWireName[] = "asr-stop";
    std::optional<std::int64_t> roomId;

    friend bool operator==(const StopASRCommand&, const StopASRCommand&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, SwitchTopologyCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const SwitchTopologyCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RecordStartCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RecordStartCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RecordStopCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RecordStopCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RecordSetRoleCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RecordSetRoleCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RequestReallocCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RequestReallocCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RequestASRCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RequestASRCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RequestASRCommand2& record);
void saveJson(cereal::JSONOutputArchive& ar, const RequestASRCommand2& record);
void loadJson(cereal::JSONInputArchive& ar, ChatMessageCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChatMessageCommand& record);
void loadJson(cereal::JSONInputArchive& ar, ChatHistoryCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChatHistoryCommand& record);
void loadJson(cereal::JSONInputArchive& ar, GrantRolesCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const GrantRolesCommand& record);
void loadJson(cereal::JSONInputArchive& ar, EnableFeatureForRolesCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const EnableFeatureForRolesCommand& record);
void loadJson(cereal::JSONInputArchive& ar, MuteParticipantCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const MuteParticipantCommand& record);
void loadJson(cereal::JSONInputArchive& ar, PutHandsDownCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const PutHandsDownCommand& record);
void loadJson(cereal::JSONInputArchive& ar, PinParticipantCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const PinParticipantCommand& record);
void loadJson(cereal::JSONInputArchive& ar, UpdateMediaModifiersCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const UpdateMediaModifiersCommand& record);
void loadJson(cereal::JSONInputArchive& ar, SwitchBackendProcessingCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const SwitchBackendProcessingCommand& record);
void loadJson(cereal::JSONInputArchive& ar, ChangeOptionsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChangeOptionsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RequestPromotionCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RequestPromotionCommand& record);
void loadJson(cereal::JSONInputArchive& ar, PromoteParticipantCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const PromoteParticipantCommand& record);
void loadJson(cereal::JSONInputArchive& ar, AcceptPromotionCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AcceptPromotionCommand& record);
void loadJson(cereal::JSONInputArchive& ar, FeedbackCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const FeedbackCommand& record);
void loadJson(cereal::JSONInputArchive& ar, AddMovieCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AddMovieCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RemoveMovieCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RemoveMovieCommand& record);
void loadJson(cereal::JSONInputArchive& ar, UpdateMovieCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const UpdateMovieCommand& record);
void loadJson(cereal::JSONInputArchive& ar, CreateDumpsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const CreateDumpsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, StartASRCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const StartASRCommand& record);
void loadJson(cereal::JSONInputArchive& ar, StopASRCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const StopASRCommand& record);

} // namespace vadiz::signaling
