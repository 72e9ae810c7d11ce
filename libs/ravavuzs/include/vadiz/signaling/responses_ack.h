#pragma once

// The responses that acknowledge a command and carry nothing beyond the
// envelope; they are read by the response envelope reader and written and
// compared by envelope_json.h. Each is created only by its registered
// deserializer on the signaling dispatcher's queue and handed to the command's
// one-shot handler (or a subscriber) on the internal queue as a shared,
// read-only message.

#include "vadiz/signaling/envelope_json.h"
#include "vadiz/signaling/message.h"

namespace vadiz::signaling {

class AcceptCallResponse : public DeserializableResponse<AcceptCallResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "accept-call";
};

class RemoveParticipantResponse : public DeserializableResponse<RemoveParticipantResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "remove-participant";
};

class HangupResponse : public DeserializableResponse<HangupResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "hangup";
};

class TransmitDataResponse : public DeserializableResponse<TransmitDataResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "transmit-data";
};

class CustomDataResponse : public DeserializableResponse<CustomDataResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "custom-data";
};

class AcceptProducerResponse : public DeserializableResponse<AcceptProducerResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "accept-producer";
};

class AllocateConsumerResponse : public DeserializableResponse<AllocateConsumerResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "allocate-consumer";
};

class ChangeMediaSettingsResponse : public DeserializableResponse<ChangeMediaSettingsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "change-media-settings";
};

class ChangeParticipantStateResponse : public DeserializableResponse<ChangeParticipantStateResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "change-participant-state";
};

class RateCallResponse : public DeserializableResponse<RateCallResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "rate-call";
};

class ChangeStreamsPrioritiesResponse : public DeserializableResponse<ChangeStreamsPrioritiesResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "change-streams-priorities";
};

class ReportPerfStatResponse : public DeserializableResponse<ReportPerfStatResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "report-perf-stat";
};

class SwitchTopologyResponse : public DeserializableResponse<SwitchTopologyResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "switch-topology";
};

class RecordStopResponse : public DeserializableResponse<RecordStopResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "record-stop";
};

class RecordSetRoleResponse : public DeserializableResponse<RecordSetRoleResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "record-set-role";
};

class GetGroupSettingsResponse : public DeserializableResponse<GetGroupSettingsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "get-group-settings";
};

class RequestReallocResponse : public DeserializableResponse<RequestReallocResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "request-realloc";
};

class RequestASRResponse : public DeserializableResponse<RequestASRResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "request-asr";
};

class ChatMessageResponse : public DeserializableResponse<ChatMessageResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "chat-message";
};

class GrantRolesResponse : public DeserializableResponse<GrantRolesResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "grant-roles";
};

class EnableFeatureForRolesResponse : public DeserializableResponse<EnableFeatureForRolesResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "enable-feature-for-roles";
};

class MuteParticipantResponse : public DeserializableResponse<MuteParticipantResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "mute-participant";
};

class PinParticipantResponse : public DeserializableResponse<PinParticipantResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "pin-participant";
};

class UpdateMediaModifiersResponse : public DeserializableResponse<UpdateMediaModifiersResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "update-media-modifiers";
};

class SwitchBackendProcessingResponse : public DeserializableResponse<SwitchBackendProcessingResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "switch-backend-processing";
};

class ChangeOptionsResponse : public DeserializableResponse<ChangeOptionsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "change-options";
};

class RequestPromotionResponse : public DeserializableResponse<RequestPromotionResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "request-promotion";
};

class PromoteParticipantResponse : public DeserializableResponse<PromoteParticipantResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "promote-participant";
};

class AcceptPromotionResponse : public DeserializableResponse<AcceptPromotionResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "accept-promotion";
};

class FeedbackResponse : public DeserializableResponse<FeedbackResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "feedback";
};

class AddMovieResponse : public DeserializableResponse<AddMovieResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "add-movie";
};

class RemoveMovieResponse : public DeserializableResponse<RemoveMovieResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "remove-movie";
};

class UpdateMovieResponse : public DeserializableResponse<UpdateMovieResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "update-movie";
};

class UpdateRoomsResponse : public DeserializableResponse<UpdateRoomsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "update-rooms";
};

class ActivateRoomsResponse : public DeserializableResponse<ActivateRoomsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "activate-rooms";
};

class SwitchRoomResponse : public DeserializableResponse<SwitchRoomResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "switch-room";
};

class RemoveRoomsResponse : public DeserializableResponse<RemoveRoomsResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "remove-rooms";
};

class StartASRResponse : public DeserializableResponse<StartASRResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "asr-start";
};

class StopASRResponse : public DeserializableResponse<StopASRResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "asr-stop";
};

class PutHandsDownResponse : public DeserializableResponse<PutHandsDownResponse> {
public:
    static constexpr bool kEnvelopeOnly = true;
    static constexpr char kWireName[] = "put-hands-down";
};

} // namespace vadiz::signaling
