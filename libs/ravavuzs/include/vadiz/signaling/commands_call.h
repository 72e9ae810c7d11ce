#pragma once

// Commands about the call and its participants: accepting, adding, removing,
// hanging up, data to peers, media-server negotiation, media settings,
// participant state, the display layout, replaying missed messages, the
// waiting hall, pages of the participant list and session rooms. Plain value
// records made by the caller, handed to the send path, which fills the base
// and writes them as compact JSON; members are named by their keys and
// declared in wire order. An optional member is left out of the text when
// empty and reads as empty when its value is missing or of another kind.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vadiz/signaling/capabilities.h"
#include "vadiz/signaling/commands_base.h"
#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/commands_json_fwd.h"
#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/hangup_reason.h"
#include "vadiz/signaling/json_value.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/enums_records.h"
#include "vadiz/signaling/participant_state_record.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

struct AcceptCallCommand : CommandBase {
    static constexpr char kWireName[] = "accept-call";
    MediaSettings mediaSettings;

    friend bool operator==(const AcceptCallCommand&, const AcceptCallCommand&) = default;
};

struct AddParticipantCommand : CommandBase {
    static constexpr char kWireName[] = "add-participant";
    std::vector<std::string> externalIds;
    bool showChatHistory{};
    bool ttChat{};

    friend bool operator==(const AddParticipantCommand&, const AddParticipantCommand&) = default;
};

struct RemoveParticipantCommand : CommandBase {
    static constexpr char kWireName[] = "remove-participant";
    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<bool> ban;

    friend bool operator==(const RemoveParticipantCommand&, const RemoveParticipantCommand&) = default;
};

struct HangupCommand : CommandBase {
    static constexpr char kWireName[] = "hangup";
    HangupReason reason{};

    friend bool operator==(const HangupCommand&, const HangupCommand&) = default;
};

struct TransmitDataCommand : CommandBase {
    static constexpr char kWireName[] = "transmit-data";
    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    JsonValue data;

    friend bool operator==(const TransmitDataCommand&, const TransmitDataCommand&) = default;
};

struct CustomDataCommand : CommandBase {
    static constexpr char kWireName[] = "custom-data";
    std::optional<std::int64_t> participantId;
    std::optional<ParticipantType> participantType;
    std::optional<std::int8_t> deviceIdx;
    CustomDataPayload data;

    friend bool operator==(const CustomDataCommand&, const CustomDataCommand&) = default;
};

struct AcceptProducerCommand : CommandBase {
    static constexpr char kWireName[] = "accept-producer";
    std::string description;
    std::vector<std::string> ssrcs;

    friend bool operator==(const AcceptProducerCommand&, const AcceptProducerCommand&) = default;
};

struct AllocateConsumerCommand : CommandBase {
    static constexpr char kWireName[] = "allocate-consumer";
    std::string description;
    std::optional<Capabilities> capabilities;

    friend bool operator==(const AllocateConsumerCommand&, const AllocateConsumerCommand&) = default;
};

struct ChangeMediaSettingsCommand : CommandBase {
    static constexpr char kWireName[] = "change-media-settings";
    MediaSettings mediaSettings;

    friend bool operator==(const ChangeMediaSettingsCommand&, const ChangeMediaSettingsCommand&) = default;
};

struct ChangeParticipantStateCommand : CommandBase {
    static constexpr char kWireName[] = "change-participant-state";
    // Signaling token of the participant; empty means ourselves.
    std::optional<std::string> participantId;
    ParticipantStateRecord participantState;

    friend bool operator==(const ChangeParticipantStateCommand&, const ChangeParticipantStateCommand&) = default;
};

struct UpdateDisplayLayoutCommand : CommandBase {
    static constexpr char kWireName[] = "update-display-layout";
    // Video stream token → video layout text.
    std::map<std::string, std::string> layouts;

    friend bool operator==(const UpdateDisplayLayoutCommand&, const UpdateDisplayLayoutCommand&) = default;
};

// Asks for the messages sent since `stamp` while the connection was down.
// Nothing sends it yet; it is named after the response that answers it.
struct RecoverCommand : CommandBase {
    static constexpr char kWireName[] = "recover";
    std::int64_t stamp{};

    friend bool operator==(const RecoverCommand&, const RecoverCommand&) = default;
};

struct GetWaitingHallCommand : CommandBase {
    static constexpr char kWireName[] = "get-waiting-hall";
    // The entry after which the page starts; empty for the first page.
    std::optional<WaitingHallParticipantId> fromId;
    std::optional<std::int32_t> count;
    std::optional<bool> backward;

    friend bool operator==(const GetWaitingHallCommand&, const GetWaitingHallCommand&) = default;
};

// Lets everyone waiting in the hall into the call.
struct RemoveWHParticipants : CommandBase {
    static constexpr char kWireName[] = "remove-wh-participants";

    friend bool operator==(const RemoveWHParticipants&, const RemoveWHParticipants&) = default;
};

struct GetParticipantListChunk : CommandBase {
    static constexpr char kWireName[] = "get-participant-list-chunk";
    ParticipantListType listType{};
    std::int64_t count{};
    std::optional<std::int64_t> roomId;

    friend bool operator==(const GetParticipantListChunk&, const GetParticipantListChunk&) = default;
};

struct GetParticipants : CommandBase {
    static constexpr char kWireName[] = "get-participants";
    // Signaling tokens; a present empty list is sent as [].
    std::optional<std::vector<std::string>> participantIds;
    std::optional<std::vector<ExternalId>> externalIds;

    friend bool operator==(const GetParticipants&, const GetParticipants&) = default;
};

struct UpdateRoomsCommand : CommandBase {
    static constexpr char kWireName[] = "update-rooms";
    // Started from makeRoomRenameEntry / makeNewRoomEntry (records_rooms.h).
    std::vector<Room> rooms;
    std::optional<bool> assignRandomly;

    friend bool operator==(const UpdateRoomsCommand&, const UpdateRoomsCommand&) = default;
};

struct ActivateRoomsCommand : CommandBase {
    static constexpr char kWireName[] = "activate-rooms";
    std::vector<std::int64_t> roomIds;
    std::optional<bool> deactivate;

    friend bool operator==(const ActivateRoomsCommand&, const ActivateRoomsCommand&) = default;
};

struct SwitchRoomCommand : CommandBase {
    static constexpr char kWireName[] = "switch-room";
    std::optional<std::int64_t> toRoomId;
    // Signaling token of the participant to move; empty moves ourselves.
    std::optional<std::string> participantId;

    friend bool operator==(const SwitchRoomCommand&, const SwitchRoomCommand&) = default;
};

struct RemoveRoomsCommand : CommandBase {
    static constexpr char kWireName[] = "remove-rooms";
    std::vector<std::int64_t> roomIds;

    friend bool operator==(const RemoveRoomsCommand&, const RemoveRoomsCommand&) = default;
};

struct GetRoomsCommand : CommandBase {
    static constexpr char kWireName[] = "get-rooms";
    std::optional<bool> withParticipants;

    friend bool operator==(const GetRoomsCommand&, const GetRoomsCommand&) = default;
};

// JSON mapping: one field step per key, in the order of the members.
void loadJson(cereal::JSONInputArchive& ar, AcceptCallCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AcceptCallCommand& record);
void loadJson(cereal::JSONInputArchive& ar, AddParticipantCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AddParticipantCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RemoveParticipantCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RemoveParticipantCommand& record);
void loadJson(cereal::JSONInputArchive& ar, HangupCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const HangupCommand& record);
void loadJson(cereal::JSONInputArchive& ar, TransmitDataCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const TransmitDataCommand& record);
void loadJson(cereal::JSONInputArchive& ar, CustomDataCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const CustomDataCommand& record);
void loadJson(cereal::JSONInputArchive& ar, AcceptProducerCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AcceptProducerCommand& record);
void loadJson(cereal::JSONInputArchive& ar, AllocateConsumerCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const AllocateConsumerCommand& record);
void loadJson(cereal::JSONInputArchive& ar, ChangeMediaSettingsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChangeMediaSettingsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, ChangeParticipantStateCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ChangeParticipantStateCommand& record);
void loadJson(cereal::JSONInputArchive& ar, UpdateDisplayLayoutCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const UpdateDisplayLayoutCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RecoverCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RecoverCommand& record);
void loadJson(cereal::JSONInputArchive& ar, GetWaitingHallCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const GetWaitingHallCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RemoveWHParticipants& record);
void saveJson(cereal::JSONOutputArchive& ar, const RemoveWHParticipants& record);
void loadJson(cereal::JSONInputArchive& ar, GetParticipantListChunk& record);
void saveJson(cereal::JSONOutputArchive& ar, const GetParticipantListChunk& record);
void loadJson(cereal::JSONInputArchive& ar, GetParticipants& record);
void saveJson(cereal::JSONOutputArchive& ar, const GetParticipants& record);
void loadJson(cereal::JSONInputArchive& ar, UpdateRoomsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const UpdateRoomsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, ActivateRoomsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const ActivateRoomsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, SwitchRoomCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const SwitchRoomCommand& record);
void loadJson(cereal::JSONInputArchive& ar, RemoveRoomsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const RemoveRoomsCommand& record);
void loadJson(cereal::JSONInputArchive& ar, GetRoomsCommand& record);
void saveJson(cereal::JSONOutputArchive& ar, const GetRoomsCommand& record);

} // namespace vadiz::signaling
