#pragma once

// Notifications about call set-up, hang-up and the two topologies (direct and
// media server). Each is created only by its registered deserializer on the
// signaling dispatcher's queue and then handed to handlers on the internal
// queue as a shared, read-only message.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/custom_data_payload.h"
#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/hangup_reason.h"
#include "vadiz/signaling/media_settings.h"
#include "vadiz/signaling/message.h"
#include "vadiz/signaling/records.h"
#include "vadiz/signaling/records_media.h"
#include "vadiz/signaling/records_rooms.h"

namespace vadiz::signaling {

// The "peerId" of "transmitted-data": required, but may be JSON null.
using NullablePeerId = std::variant<std::nullptr_t, PeerId>;

// The first notification after the signaling connection is up: the whole
// conversation as the server holds it.
class Connection : public DeserializableNotification<Connection> {
public:
    static constexpr char kWireName[] = "connection";

    PeerId peerId;
    std::string endpoint;
    bool isConcurrent{};
    Conversation conversation;
    std::optional<ChatRoomSummary> chatRoom;
    std::optional<RoomsInfo> rooms;
    // Messages the server replays on reconnection; an element that could not
    // be read stays null.
    std::optional<std::vector<std::shared_ptr<Message>>> recoverMessages;
};

class RegisteredPeer : public DeserializableNotification<RegisteredPeer> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "registered-peer";
};

// A participant accepted the call.
class AcceptedCall : public DeserializableNotification<AcceptedCall> {
public:
    static constexpr char kWireName[] = "accepted-call";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    PeerId peerId;
    MediaSettings mediaSettings;
    std::optional<std::string> capabilities;
};

// A participant left the call.
class Hungup : public DeserializableNotification<Hungup> {
public:
    static constexpr char kWireName[] = "hungup";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    std::optional<PeerId> peerId;
    HangupReason reason{};
    std::optional<std::string> explanationHtml;
};

// The server closed the whole conversation.
class ClosedConversation : public DeserializableNotification<ClosedConversation> {
public:
    static constexpr char kWireName[] = "closed-conversation";

    HangupReason reason{};
};

// Another peer's WebRTC negotiation relayed to us in a direct call.
class TransmittedData : public DeserializableNotification<TransmittedData> {
public:
    static constexpr char kWireName[] = "transmitted-data";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    NullablePeerId peerId;
    TransmittedDataPayload data;
};

// Network statistics another participant addressed to us.
class CustomData : public DeserializableNotification<CustomData> {
public:
    static constexpr char kWireName[] = "custom-data";

    std::int64_t participantId{};
    ParticipantType participantType{};
    std::optional<std::int8_t> deviceIdx;
    std::optional<PeerId> peerId;
    CustomDataPayload data;
};

// The conversation switched between the direct and the server topology.
class TopologyChanged : public DeserializableNotification<TopologyChanged> {
public:
    static constexpr char kWireName[] = "topology-changed";

    Topology topology{};
    std::optional<std::vector<std::int64_t>> offerTo;
    std::optional<std::vector<ParticipantType>> offerToTypes;
};

// The media server's new offer for our sending connection.
class ProducerUpdated : public DeserializableNotification<ProducerUpdated> {
public:
    static constexpr char kWireName[] = "producer-updated";

    std::string description;
};

// The media server's answer to our receiving connection's offer.
class ConsumerAnswered : public DeserializableNotification<ConsumerAnswered> {
public:
    static constexpr char kWireName[] = "consumer-answered";

    std::string description;
};

// The media server reallocates one of our connections.
class ReallocCon : public DeserializableNotification<ReallocCon> {
public:
    static constexpr char kWireName[] = "realloc-con";

    std::optional<ReallocTarget> target;
};

// The server's encoder limits and network-quality borders.
class SettingsUpdate : public DeserializableNotification<SettingsUpdate> {
public:
    static constexpr char kWireName[] = "settings-update";

    std::optional<VideoConstraints> camera;
    std::optional<VideoConstraints> screenSharing;
    std::optional<VideoConstraints> fastScreenSharing;
    std::optional<NetworkThresholds> settings;
};

// "peerId" of "transmitted-data": JSON null or a PeerId object; anything else
// (a missing key included) fails with "JSON Parsing failed - no valid
// variant". Written as null or as the object.
void readJsonValue(meta::JsonInputArchive& ar, NullablePeerId& value);
void writeNullablePeerId(meta::JsonOutputArchive& ar, const NullablePeerId& value);

// A template, so that a plain PeerId (which converts to NullablePeerId) never
// finds this writer through argument-dependent lookup.
template <std::same_as<NullablePeerId> T>
void writeJsonValue(meta::JsonOutputArchive& ar, const T& value)
{
    writeNullablePeerId(ar, value);
}

// JSON mapping: the envelope first, then the own keys in member order; the
// writer uses the same keys in the same order. Equality compares the envelope,
// then the own members in order. Classes without keys of their own are read by
// their category's envelope reader and written and compared by envelope_json.h.
void loadJson(meta::JsonInputArchive& ar, Connection& message);
void saveJson(meta::JsonOutputArchive& ar, const Connection& message);
bool operator==(const Connection& lhs, const Connection& rhs);
void loadJson(meta::JsonInputArchive& ar, AcceptedCall& message);
void saveJson(meta::JsonOutputArchive& ar, const AcceptedCall& message);
bool operator==(const AcceptedCall& lhs, const AcceptedCall& rhs);
void loadJson(meta::JsonInputArchive& ar, Hungup& message);
void saveJson(meta::JsonOutputArchive& ar, const Hungup& message);
bool operator==(const Hungup& lhs, const Hungup& rhs);
void loadJson(meta::JsonInputArchive& ar, ClosedConversation& message);
void saveJson(meta::JsonOutputArchive& ar, const ClosedConversation& message);
bool operator==(const ClosedConversation& lhs, const ClosedConversation& rhs);
void loadJson(meta::JsonInputArchive& ar, TransmittedData& message);
void saveJson(meta::JsonOutputArchive& ar, const TransmittedData& message);
bool operator==(const TransmittedData& lhs, const TransmittedData& rhs);
void loadJson(meta::JsonInputArchive& ar, CustomData& message);
void saveJson(meta::JsonOutputArchive& ar, const CustomData& message);
bool operator==(const CustomData& lhs, const CustomData& rhs);
void loadJson(meta::JsonInputArchive& ar, TopologyChanged& message);
void saveJson(meta::JsonOutputArchive& ar, const TopologyChanged& message);
bool operator==(const TopologyChanged& lhs, const TopologyChanged& rhs);
void loadJson(meta::JsonInputArchive& ar, ProducerUpdated& message);
void saveJson(meta::JsonOutputArchive& ar, const ProducerUpdated& message);
bool operator==(const ProducerUpdated& lhs, const ProducerUpdated& rhs);
void loadJson(meta::JsonInputArchive& ar, ConsumerAnswered& message);
void saveJson(meta::JsonOutputArchive& ar, const ConsumerAnswered& message);
bool operator==(const ConsumerAnswered& lhs, const ConsumerAnswered& rhs);
void loadJson(meta::JsonInputArchive& ar, ReallocCon& message);
void saveJson(meta::JsonOutputArchive& ar, const ReallocCon& message);
bool operator==(const ReallocCon& lhs, const ReallocCon& rhs);
void loadJson(meta::JsonInputArchive& ar, SettingsUpdate& message);
void saveJson(meta::JsonOutputArchive& ar, const SettingsUpdate& message);
bool operator==(const SettingsUpdate& lhs, const SettingsUpdate& rhs);

} // namespace vadiz::signaling
