// JSON reads of the call set-up, hang-up and topology notifications.

#include "vadiz/meta/json_archive.h"

#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/notifications_call.h"

namespace vadiz::signaling {

using meta::readField;

void readJsonValue(meta::JsonInputArchive& ar, NullablePeerId& value)
{
    // A missing key is not caught here: it fails like any required key.
    try {
        std::nullptr_t null;
        ar.loadValue(null);
        value = nullptr;
        return;
    } catch (const cereal::RapidJSONException&) {
        // Not null; the reader stays on the value, so try it as an object.
    }
    try {
        PeerId peerId;
        {
            meta::InputNode node(ar);
            loadJson(ar, peerId);
        }
        value = std::move(peerId);
    } catch (const cereal::Exception&) {
        throw cereal::Exception(meta::kNoValidVariantText);
    }
}

void loadJson(meta::JsonInputArchive& ar, Connection& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "peerId", message.peerId);
    readField(ar, "endpoint", message.endpoint);
    readField(ar, "isConcurrent", message.isConcurrent);
    readField(ar, "conversation", message.conversation);
    readField(ar, "chatRoom", message.chatRoom);
    readField(ar, "rooms", message.rooms);
    readField(ar, "recoverMessages", message.recoverMessages);
}

void loadJson(meta::JsonInputArchive& ar, AcceptedCall& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "mediaSettings", message.mediaSettings);
    readField(ar, "capabilities", message.capabilities);
}

void loadJson(meta::JsonInputArchive& ar, Hungup& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "reason", message.reason);
    readField(ar, "explanationHtml", message.explanationHtml);
}

void loadJson(meta::JsonInputArchive& ar, ClosedConversation& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "reason", message.reason);
}

void loadJson(meta::JsonInputArchive& ar, TransmittedData& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "data", message.data);
}

void loadJson(meta::JsonInputArchive& ar, CustomData& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "participantId", message.participantId);
    readField(ar, "participantType", message.participantType);
    readField(ar, "deviceIdx", message.deviceIdx);
    readField(ar, "peerId", message.peerId);
    readField(ar, "data", message.data);
}

void loadJson(meta::JsonInputArchive& ar, TopologyChanged& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "topology", message.topology);
    readField(ar, "offerTo", message.offerTo);
    readField(ar, "offerToTypes", message.offerToTypes);
}

void loadJson(meta::JsonInputArchive& ar, ProducerUpdated& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "description", message.description);
}

void loadJson(meta::JsonInputArchive& ar, ConsumerAnswered& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "description", message.description);
}

void loadJson(meta::JsonInputArchive& ar, ReallocCon& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "target", message.target);
}

void loadJson(meta::JsonInputArchive& ar, SettingsUpdate& message)
{
    loadJson(ar, static_cast<Notification&>(message));
    readField(ar, "camera", message.camera);
    readField(ar, "screenSharing", message.screenSharing);
    readField(ar, "fastScreenSharing", message.fastScreenSharing);
    readField(ar, "settings", message.settings);
}

} // namespace vadiz::signaling
