// Writing received messages by their dynamic class. Message has no virtual
// writer (its classes stay plain data), so the class is looked up by its
// type_info in a table of every class the registry knows.

#include "vadiz/signaling/message_writer.h"

#include <concepts>
#include <functional>
#include <typeindex>
#include <unordered_map>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/notifications.h"
#include "vadiz/signaling/responses.h"

namespace vadiz::signaling {

namespace {

using Writer = void (*)(meta::JsonOutputArchive&, const Message&);

// The category's envelope: for the generic classes, and for a class whose
// writer lives elsewhere and is not there yet.
void writeCategoryEnvelope(meta::JsonOutputArchive& ar, const Message& message)
{
    if (const auto* notification = dynamic_cast<const Notification*>(&message)) {
        writeEnvelope(ar, *notification);
    } else if (const auto* response = dynamic_cast<const Response*>(&message)) {
        writeEnvelope(ar, *response);
    } else if (const auto* error = dynamic_cast<const Error*>(&message)) {
        writeEnvelope(ar, *error);
    } else {
        meta::writeField(ar, "type", message.type);
        meta::writeField(ar, "stamp", message.stamp);
    }
}

template <class T>
void writeAs(meta::JsonOutputArchive& ar, const Message& message)
{
    const auto& typed = static_cast<const T&>(message);
    if constexpr (requires { saveJson(ar, typed); }) {
        saveJson(ar, typed);
    } else {
        writeCategoryEnvelope(ar, message);
    }
}

template <class... T>
void add(std::unordered_map<std::type_index, Writer>& table)
{
    (table.emplace(std::type_index(typeid(T)), &writeAs<T>), ...);
}

const std::unordered_map<std::type_index, Writer>& writers()
{
    // Built once and never destroyed before the last writer is done with it.
    static const auto* const table = [] {
        auto* map = new std::unordered_map<std::type_index, Writer>();
        add<RecoverResponse, AcceptCallResponse, AddParticipantResponse, RemoveParticipantResponse, HangupResponse,
            TransmitDataResponse, CustomDataResponse, AcceptProducerResponse, AllocateConsumerResponse,
            ChangeMediaSettingsResponse, ChangeParticipantStateResponse, RateCallResponse,
            ChangeStreamsPrioritiesResponse, UpdateDisplayLayoutResponse, ReportPerfStatResponse,
            SwitchTopologyResponse, RecordStartResponse, RecordGetStatusResponse, RecordStopResponse,
            RecordSetRoleResponse, GetGroupSettingsResponse, RequestReallocResponse, RequestASRResponse,
            ChatMessageResponse, ChatHistoryResponse, GrantRolesResponse, EnableFeatureForRolesResponse,
            MuteParticipantResponse, PinParticipantResponse, UpdateMediaModifiersResponse,
            SwitchBackendProcessingResponse, ChangeOptionsResponse, RequestPromotionResponse,
            PromoteParticipantResponse, AcceptPromotionResponse, FeedbackResponse, GetWaitingHallResponse,
            GetHandQueueResponse, AddMovieResponse, RemoveMovieResponse, UpdateMovieResponse, CreateDumpsResponse,
            UpdateRoomsResponse, ActivateRoomsResponse, SwitchRoomResponse, RemoveRoomsResponse, GetRoomsResponse,
            GetParticipantListChunkResponse, GetParticipantsResponse, StartASRResponse, StopASRResponse,
            PutHandsDownResponse>(*map);
        add<Connection, TransmittedData, CustomData, RegisteredPeer, AcceptedCall, Hungup, ClosedConversation,
            MediaSettingsChanged, ParticipantStateChanged, ParticipantsStateChanged, FeedbackReceived, RolesChanged,
            ParticipantAdded, ParticipantJoined, MuteParticipant, PinParticipant, ProducerUpdated, ConsumerAnswered,
            TopologyChanged, RateCallData, FeatureSetChanged, FeaturesPerRoleChanged, MultipartyChatCreated,
            ForceMediaSettingsChange, MovieShareStarted, MovieShareStopped, RecordStarted, RecordStopped, ReallocCon,
            ChatMessage, JoinLinkChanged, SettingsUpdate, StalledActivity, AudioActivity, SpeakerChanged,
            OptionsChanged, PromotionApproved, PromoteParticipant, ChatRoomUpdated, RoomsUpdated,
            RoomParticipantsUpdated, RoomUpdated, ParticipantAnimojiChanged, ASRStarted, ASRStopped,
            DecorativeParticipantIdChanged>(*map);
        add<InvalidRequest, InvalidToken, ConversationNotFound, ConversationEnded, ParticipantNotFound,
            IllegalConversationState, IllegalParticipantState, NoCall, CallUnfeasible, ParticipantsLimitReached,
            FeatureIsDisabled, InternalError, ServiceUnavailable, ConversationRecording, ObsoleteClient>(*map);
        return map;
    }();
    return *table;
}

} // namespace

void writeMessage(meta::JsonOutputArchive& ar, const Message& message)
{
    const auto it = writers().find(std::type_index(typeid(message)));
    if (it != writers().end()) {
        it->second(ar, message);
    } else {
        writeCategoryEnvelope(ar, message);
    }
}

namespace {

// Lets meta::toCompactJson write a message through writeMessage.
struct MessageRef {
    const Message& message;
};

void saveJson(meta::JsonOutputArchive& ar, const MessageRef& ref) { writeMessage(ar, ref.message); }

} // namespace

std::string messageToCompactJson(const Message& message) { return meta::toCompactJson(MessageRef{message}); }

void writeEmbeddedMessage(meta::JsonOutputArchive& ar, const std::shared_ptr<Message>& message)
{
    if (!message) {
        ar.writeName();
        ar.saveValue(nullptr);
        return;
    }
    ar.startNode();
    writeMessage(ar, *message);
    ar.finishNode();
}

} // namespace vadiz::signaling
