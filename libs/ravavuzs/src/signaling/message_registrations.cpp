// Every incoming message type the client knows, registered by wire name.
// One line per class, in start-up order; a name registered twice in one
// category keeps its first class.

#include "vadiz/signaling/message_deserializer_registry.h"

#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/notifications_call.h"
#include "vadiz/signaling/notifications_conference.h"
#include "vadiz/signaling/notifications_participants.h"
#include "vadiz/signaling/responses_ack.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {
namespace {

void registerKnownMessages(MessageDeserializerRegistry& registry) {
  // Responses
  registry.add<RecoverResponse>("recover");
  registry.add<AcceptCallResponse>("accept-call");
  registry.add<AddParticipantResponse>("add-participant");
  registry.add<RemoveParticipantResponse>("remove-participant");
  registry.add<HangupResponse>("hangup");
  registry.add<TransmitDataResponse>("transmit-data");
  registry.add<CustomDataResponse>("custom-data");
  registry.add<AcceptProducerResponse>("accept-producer");
  registry.add<AllocateConsumerResponse>("allocate-consumer");
  registry.add<ChangeMediaSettingsResponse>("change-media-settings");
  registry.add<ChangeParticipantStateResponse>("change-participant-state");
  registry.add<RateCallResponse>("rate-call");
  registry.add<ChangeStreamsPrioritiesResponse>("change-streams-priorities");
  registry.add<UpdateDisplayLayoutResponse>("update-display-layout");
  registry.add<ReportPerfStatResponse>("report-perf-stat");
  registry.add<SwitchTopologyResponse>("switch-topology");
  registry.add<RecordStartResponse>("record-start");
  registry.add<RecordGetStatusResponse>("record-get-status");
  registry.add<RecordStopResponse>("record-stop");
  registry.add<RecordSetRoleResponse>("record-set-role");
  registry.add<GetGroupSettingsResponse>("get-group-settings");
  registry.add<RequestReallocResponse>("request-realloc");
  registry.add<RequestASRResponse>("request-asr");
  registry.add<ChatMessageResponse>("chat-message");
  registry.add<ChatHistoryResponse>("chat-history");
  registry.add<GrantRolesResponse>("grant-roles");
  registry.add<EnableFeatureForRolesResponse>("enable-feature-for-roles");
  registry.add<MuteParticipantResponse>("mute-participant");
  registry.add<PinParticipantResponse>("pin-participant");
  registry.add<UpdateMediaModifiersResponse>("update-media-modifiers");
  registry.add<SwitchBackendProcessingResponse>("switch-backend-processing");
  registry.add<ChangeOptionsResponse>("change-options");
  registry.add<RequestPromotionResponse>("request-promotion");
  registry.add<PromoteParticipantResponse>("promote-participant");
  registry.add<AcceptPromotionResponse>("accept-promotion");
  registry.add<FeedbackResponse>("feedback");
  registry.add<GetWaitingHallResponse>("get-waiting-hall");
  registry.add<GetHandQueueResponse>("get-hand-queue");
  registry.add<AddMovieResponse>("add-movie");
  registry.add<RemoveMovieResponse>("remove-movie");
  registry.add<UpdateMovieResponse>("update-movie");
  registry.add<CreateDumpsResponse>("collect-debug-dump");
  registry.add<UpdateRoomsResponse>("update-rooms");
  registry.add<ActivateRoomsResponse>("activate-rooms");
  registry.add<SwitchRoomResponse>("switch-room");
  registry.add<RemoveRoomsResponse>("remove-rooms");
  registry.add<GetRoomsResponse>("get-rooms");
  registry.add<GetParticipantListChunkResponse>("get-participant-list-chunk");
  registry.add<GetParticipantsResponse>("get-participants");
  registry.add<StartASRResponse>("asr-start");
  registry.add<StopASRResponse>("asr-stop");
  registry.add<PutHandsDownResponse>("put-hands-down");
  // Notifications
  registry.add<Connection>("connection");
  registry.add<TransmittedData>("transmitted-data");
  registry.add<CustomData>("custom-data");
  registry.add<RegisteredPeer>("registered-peer");
  registry.add<AcceptedCall>("accepted-call");
  registry.add<Hungup>("hungup");
  registry.add<ClosedConversation>("closed-conversation");
  registry.add<MediaSettingsChanged>("media-settings-changed");
  registry.add<ParticipantStateChanged>("participant-state-changed");
  registry.add<ParticipantsStateChanged>("participants-state-changed");
  registry.add<FeedbackReceived>("feedback");
  registry.add<RolesChanged>("roles-changed");
  registry.add<ParticipantAdded>("participant-added");
  registry.add<ParticipantJoined>("participant-joined");
  registry.add<MuteParticipant>("mute-participant");
  registry.add<PinParticipant>("pin-participant");
  registry.add<ProducerUpdated>("producer-updated");
  registry.add<ConsumerAnswered>("consumer-answered");
  registry.add<TopologyChanged>("topology-changed");
  registry.add<RateCallData>("rate-call-data");
  registry.add<FeatureSetChanged>("feature-set-changed");
  registry.add<FeaturesPerRoleChanged>("features-per-role-changed");
  registry.add<MultipartyChatCreated>("multiparty-chat-created");
  registry.add<ForceMediaSettingsChange>("force-media-settings-change");
  registry.add<MovieShareStarted>("movie-share-started");
  registry.add<MovieShareStopped>("movie-share-stopped");
  registry.add<RecordStarted>("record-started");
  registry.add<RecordStopped>("record-stopped");
  registry.add<ReallocCon>("realloc-con");
  registry.add<ChatMessage>("chat-message");
  registry.add<JoinLinkChanged>("join-link-changed");
  registry.add<SettingsUpdate>("settings-update");
  registry.add<StalledActivity>("stalled-activity");
  registry.add<AudioActivity>("audio-activity");
  registry.add<SpeakerChanged>("speaker-changed");
  registry.add<OptionsChanged>("options-changed");
  registry.add<PromotionApproved>("promotion-approved");
  registry.add<PromoteParticipant>("promote-participant");
  registry.add<ChatRoomUpdated>("chat-room-updated");
  registry.add<RoomsUpdated>("rooms-updated");
  registry.add<RoomParticipantsUpdated>("room-participants-updated");
  registry.add<RoomUpdated>("room-updated");
  registry.add<ParticipantAnimojiChanged>("participant-animoji-changed");
  registry.add<ASRStarted>("asr-started");
  registry.add<ASRStopped>("asr-stopped");
  registry.add<DecorativeParticipantIdChanged>("decorative-participant-id-changed");
  // Errors
  registry.add<InvalidRequest>("invalid-request");
  registry.add<InvalidToken>("invalid-token");
  registry.add<ConversationNotFound>("conversation-not-found");
  registry.add<ConversationEnded>("conversation-ended");
  registry.add<ParticipantNotFound>("participant-not-found");
  registry.add<IllegalConversationState>("illegal-conversation-state");
  registry.add<IllegalParticipantState>("illegal-participant-state");
  registry.add<NoCall>("no-call");
  registry.add<CallUnfeasible>("call-unfeasible");
  registry.add<ParticipantsLimitReached>("participants-limit-reached");
  registry.add<FeatureIsDisabled>("feature-is-disabled");
  registry.add<InternalError>("internal-error");
  registry.add<ServiceUnavailable>("service-unavailable");
  registry.add<ConversationRecording>("conversation-recording");
  registry.add<ObsoleteClient>("gen.obsoleteClient");
}

// Built before the program's entry point by the initializer below, so that
// no message is ever read against a half-filled registry.
const bool kRegisteredAtStartup = (MessageDeserializerRegistry::instance(), true);

}  // namespace

MessageDeserializerRegistry& MessageDeserializerRegistry::instance() {
  static MessageDeserializerRegistry registry;
  static const bool registered = (registerKnownMessages(registry), true);
  (void)registered;
  (void)kRegisteredAtStartup;
  return registry;
}

}  // namespace vadiz::signaling
