// JSON mapping of the call set-up, hang-up, peer data and topology
// notifications: one key list per class reads, writes and compares.

#include "field_steps.h"

#include <utility>

#include "vadiz/signaling/embedded_message.h"
#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/message_writer.h"
#include "vadiz/signaling/notifications_call.h"

namespace vadiz::signaling {

void readJsonValue(meta::JsonInputArchive& ar, NullablePeerId& value)
{
    // Null first, then the record; a missing key fails both and so reads as
    // no alternative at all, like any other variant.
    try {
        std::nullptr_t null;
        ar.loadValue(null);
        value = nullptr;
        return;
    } catch (const cereal::RapidJSONException&) {
        ar.setNextName(nullptr); // not null; the reader stays on the value
    } catch (const cereal::Exception&) {
        throw cereal::Exception(meta::kNoValidVariantText);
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

void writeNullablePeerId(meta::JsonOutputArchive& ar, const NullablePeerId& value)
{
    if (const auto* peerId = std::get_if<PeerId>(&value)) {
        ar.startNode();
        saveJson(ar, *peerId);
        ar.finishNode();
    } else {
        ar.writeName();
        ar.saveValue(nullptr);
    }
}

namespace detail {

template <>
struct Fields<Connection> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("peerId", m.peerId...);
        step("endpoint", m.endpoint...);
        step("isConcurrent", m.isConcurrent...);
        step("conversation", m.conversation...);
        step("chatRoom", m.chatRoom...);
        step("rooms", m.rooms...);
        step("recoverMessages", m.recoverMessages...);
    }
};

template <>
struct Fields<AcceptedCall> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("mediaSettings", m.mediaSettings...);
        step("capabilities", m.capabilities...);
    }
};

template <>
struct Fields<Hungup> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("reason", m.reason...);
        step("explanationHtml", m.explanationHtml...);
    }
};

template <>
struct Fields<ClosedConversation> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("reason", m.reason...);
    }
};

template <>
struct Fields<TransmittedData> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("data", m.data...);
    }
};

template <>
struct Fields<CustomData> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("participantId", m.participantId...);
        step("participantType", m.participantType...);
        step("deviceIdx", m.deviceIdx...);
        step("peerId", m.peerId...);
        step("data", m.data...);
    }
};

template <>
struct Fields<TopologyChanged> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("topology", m.topology...);
        step("offerTo", m.offerTo...);
        step("offerToTypes", m.offerToTypes...);
    }
};

template <>
struct Fields<ProducerUpdated> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("description", m.description...);
    }
};

template <>
struct Fields<ConsumerAnswered> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("description", m.description...);
    }
};

template <>
struct Fields<ReallocCon> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("target", m.target...);
    }
};

template <>
struct Fields<SettingsUpdate> {
    template <class Step, class... M>
    static void visit(Step& step, M&... m)
    {
        step("camera", m.camera...);
        step("screenSharing", m.screenSharing...);
        step("fastScreenSharing", m.fastScreenSharing...);
        step("settings", m.settings...);
    }
};

} // namespace detail

VADIZ_MESSAGE_JSON(Connection, Notification)
VADIZ_MESSAGE_JSON(AcceptedCall, Notification)
VADIZ_MESSAGE_JSON(Hungup, Notification)
VADIZ_MESSAGE_JSON(ClosedConversation, Notification)
VADIZ_MESSAGE_JSON(TransmittedData, Notification)
VADIZ_MESSAGE_JSON(CustomData, Notification)
VADIZ_MESSAGE_JSON(TopologyChanged, Notification)
VADIZ_MESSAGE_JSON(ProducerUpdated, Notification)
VADIZ_MESSAGE_JSON(ConsumerAnswered, Notification)
VADIZ_MESSAGE_JSON(ReallocCon, Notification)
VADIZ_MESSAGE_JSON(SettingsUpdate, Notification)

} // namespace vadiz::signaling
