#pragma once

// Notifications about call set-up, hang-up and the two topologies (direct and
// media server). Each is created only by its registered deserializer on the
// signaling dispatcher's queue and then handed to handlers on the internal
// queue as a shared, read-only message.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "vadiz/signaling/commands_enums.h"
#include "vadiz/signaling/custom_data_payload.h"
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
    std::optional<ChatRoom> chatRoom;
    std::optional<Rooms> rooms;
    // Messages the server replays on reconnection; an element that could not
    // be read stays null.
    std::optional<std::vector<std::shared_ptr<Message>>> recoverMessages;
};

class RegisteredPeer : public DeserializableNotification<RegisteredPeer> {
public:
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
    TransmittedPayload data;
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

    std::optional<VideoEncodingLimits> camera;
    std::optional<VideoEncodingLimits> screenSharing;
    std::optional<VideoEncodingLimits> fastScreenSharing;
    std::optional<NetworkThresholds> settings;
};

// "peerId" of "transmitted-data": JSON null or a PeerId object; anything else
// fails with "JSON Parsing failed - no valid variant".
void readJsonValue(meta::JsonInputArchive& ar, NullablePeerId& value);

// JSON reads: the envelope first, then the own keys in member order. Classes
// without keys of their own are read by their category's envelope reader.
void loadJson(meta::JsonInputArchive& ar, Connection& message);
void loadJson(meta::JsonInputArchive& ar, AcceptedCall& message);
void loadJson(meta::JsonInputArchive& ar, Hungup& message);
void loadJson(meta::JsonInputArchive& ar, ClosedConversation& message);
void loadJson(meta::JsonInputArchive& ar, TransmittedData& message);
void loadJson(meta::JsonInputArchive& ar, CustomData& message);
void loadJson(meta::JsonInputArchive& ar, TopologyChanged& message);
void loadJson(meta::JsonInputArchive& ar, ProducerUpdated& message);
void loadJson(meta::JsonInputArchive& ar, ConsumerAnswered& message);
void loadJson(meta::JsonInputArchive& ar, ReallocCon& message);
void loadJson(meta::JsonInputArchive& ar, SettingsUpdate& message);

} // namespace vadiz::signaling
