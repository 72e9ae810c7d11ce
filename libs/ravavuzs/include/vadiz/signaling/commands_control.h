#pragma once

// Commands that steer the call: topology switch, recording, media-server
// reallocation, speech recognition, chat, roles, feature permissions and
// remote muting. Plain value records made by the caller, handed to the send
// path, which fills the base and writes them as compact JSON; members are
// named by their keys and declared in wire order.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/commands_base.h"
#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/json_value.h"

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

} // namespace vadiz::signaling
