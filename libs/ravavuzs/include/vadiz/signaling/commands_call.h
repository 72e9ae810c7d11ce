#pragma once

// Commands about the call and its participants: accepting, adding, removing,
// hanging up, data to peers, media-server negotiation, media settings,
// participant state and the display layout. Plain value records made by the
// caller, handed to the send path, which fills the base and writes them as
// compact JSON; members are named by their keys and declared in wire order.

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
#include "vadiz/signaling/participant_state_record.h"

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

} // namespace vadiz::signaling
