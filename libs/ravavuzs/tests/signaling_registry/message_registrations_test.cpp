// The registration table: every known wire name of every category reads into
// its own class, and the counts of each category are complete.

#include "vadiz/signaling/message_deserializer_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "vadiz/meta/compact_json.h"
#include "vadiz/signaling/commands_responses.h"
#include "vadiz/signaling/errors.h"
#include "vadiz/signaling/notifications_call.h"
#include "vadiz/signaling/notifications_conference.h"
#include "vadiz/signaling/notifications_participants.h"
#include "vadiz/signaling/responses_ack.h"
#include "vadiz/signaling/responses_data.h"

namespace vadiz::signaling {
namespace {

struct Registration {
  MessageCategory category;
  const char* wireName;
  std::type_index deserializer;  // MessageDeserializer<the class>
  std::type_index message;       // the class
};

template <class T>
Registration entry(const char* wireName) {
  return {messageCategoryOf<T>(), wireName, typeid(MessageDeserializer<T>), typeid(T)};
}

const std::vector<Registration>& knownMessages() {
  static const std::vector<Registration> table = {
      entry<RecoverResponse>("recover"),
      entry<AcceptCallResponse>("accept-call"),
      entry<AddParticipantResponse>("add-participant"),
      entry<RemoveParticipantResponse>("remove-participant"),
      entry<HangupResponse>("hangup"),
      entry<TransmitDataResponse>("transmit-data"),
      entry<CustomDataResponse>("custom-data"),
      entry<AcceptProducerResponse>("accept-producer"),
      entry<AllocateConsumerResponse>("allocate-consumer"),
      entry<ChangeMediaSettingsResponse>("change-media-settings"),
      entry<ChangeParticipantStateResponse>("change-participant-state"),
      entry<RateCallResponse>("rate-call"),
      entry<ChangeStreamsPrioritiesResponse>("change-streams-priorities"),
      entry<UpdateDisplayLayoutResponse>("update-display-layout"),
      entry<ReportPerfStatResponse>("report-perf-stat"),
      entry<SwitchTopologyResponse>("switch-topology"),
      entry<RecordStartResponse>("record-start"),
      entry<RecordGetStatusResponse>("record-get-status"),
      entry<RecordStopResponse>("record-stop"),
      entry<RecordSetRoleResponse>("record-set-role"),
      entry<GetGroupSettingsResponse>("get-group-settings"),
      entry<RequestReallocResponse>("request-realloc"),
      entry<RequestASRResponse>("request-asr"),
      entry<ChatMessageResponse>("chat-message"),
      entry<ChatHistoryResponse>("chat-history"),
      entry<GrantRolesResponse>("grant-roles"),
      entry<EnableFeatureForRolesResponse>("enable-feature-for-roles"),
      entry<MuteParticipantResponse>("mute-participant"),
      entry<PinParticipantResponse>("pin-participant"),
      entry<UpdateMediaModifiersResponse>("update-media-modifiers"),
      entry<SwitchBackendProcessingResponse>("switch-backend-processing"),
      entry<ChangeOptionsResponse>("change-options"),
      entry<RequestPromotionResponse>("request-promotion"),
      entry<PromoteParticipantResponse>("promote-participant"),
      entry<AcceptPromotionResponse>("accept-promotion"),
      entry<FeedbackResponse>("feedback"),
      entry<GetWaitingHallResponse>("get-waiting-hall"),
      entry<GetHandQueueResponse>("get-hand-queue"),
      entry<AddMovieResponse>("add-movie"),
      entry<RemoveMovieResponse>("remove-movie"),
      entry<UpdateMovieResponse>("update-movie"),
      entry<CreateDumpsResponse>("collect-debug-dump"),
      entry<UpdateRoomsResponse>("update-rooms"),
      entry<ActivateRoomsResponse>("activate-rooms"),
      entry<SwitchRoomResponse>("switch-room"),
      entry<RemoveRoomsResponse>("remove-rooms"),
      entry<GetRoomsResponse>("get-rooms"),
      entry<GetParticipantListChunkResponse>("get-participant-list-chunk"),
      entry<GetParticipantsResponse>("get-participants"),
      entry<StartASRResponse>("asr-start"),
      entry<StopASRResponse>("asr-stop"),
      entry<PutHandsDownResponse>("put-hands-down"),
      entry<Connection>("connection"),
      entry<TransmittedData>("transmitted-data"),
      entry<CustomData>("custom-data"),
      entry<RegisteredPeer>("registered-peer"),
      entry<AcceptedCall>("accepted-call"),
      entry<Hungup>("hungup"),
      entry<ClosedConversation>("closed-conversation"),
      entry<MediaSettingsChanged>("media-settings-changed"),
      entry<ParticipantStateChanged>("participant-state-changed"),
      entry<ParticipantsStateChanged>("participants-state-changed"),
      entry<FeedbackReceived>("feedback"),
      entry<RolesChanged>("roles-changed"),
      entry<ParticipantAdded>("participant-added"),
      entry<ParticipantJoined>("participant-joined"),
      entry<MuteParticipant>("mute-participant"),
      entry<PinParticipant>("pin-participant"),
      entry<ProducerUpdated>("producer-updated"),
      entry<ConsumerAnswered>("consumer-answered"),
      entry<TopologyChanged>("topology-changed"),
      entry<RateCallData>("rate-call-data"),
      entry<FeatureSetChanged>("feature-set-changed"),
      entry<FeaturesPerRoleChanged>("features-per-role-changed"),
      entry<MultipartyChatCreated>("multiparty-chat-created"),
      entry<ForceMediaSettingsChange>("force-media-settings-change"),
      entry<MovieShareStarted>("movie-share-started"),
      entry<MovieShareStopped>("movie-share-stopped"),
      entry<RecordStarted>("record-started"),
      entry<RecordStopped>("record-stopped"),
      entry<ReallocCon>("realloc-con"),
      entry<ChatMessage>("chat-message"),
      entry<JoinLinkChanged>("join-link-changed"),
      entry<SettingsUpdate>("settings-update"),
      entry<StalledActivity>("stalled-activity"),
      entry<AudioActivity>("audio-activity"),
      entry<SpeakerChanged>("speaker-changed"),
      entry<OptionsChanged>("options-changed"),
      entry<PromotionApproved>("promotion-approved"),
      entry<PromoteParticipant>("promote-participant"),
      entry<ChatRoomUpdated>("chat-room-updated"),
      entry<RoomsUpdated>("rooms-updated"),
      entry<RoomParticipantsUpdated>("room-participants-updated"),
      entry<RoomUpdated>("room-updated"),
      entry<ParticipantAnimojiChanged>("participant-animoji-changed"),
      entry<ASRStarted>("asr-started"),
      entry<ASRStopped>("asr-stopped"),
      entry<DecorativeParticipantIdChanged>("decorative-participant-id-changed"),
      entry<InvalidRequest>("invalid-request"),
      entry<InvalidToken>("invalid-token"),
      entry<ConversationNotFound>("conversation-not-found"),
      entry<ConversationEnded>("conversation-ended"),
      entry<ParticipantNotFound>("participant-not-found"),
      entry<IllegalConversationState>("illegal-conversation-state"),
      entry<IllegalParticipantState>("illegal-participant-state"),
      entry<NoCall>("no-call"),
      entry<CallUnfeasible>("call-unfeasible"),
      entry<ParticipantsLimitReached>("participants-limit-reached"),
      entry<FeatureIsDisabled>("feature-is-disabled"),
      entry<InternalError>("internal-error"),
      entry<ServiceUnavailable>("service-unavailable"),
      entry<ConversationRecording>("conversation-recording"),
      entry<ObsoleteClient>("gen.obsoleteClient"),
  };
  return table;
}

TEST(MessageRegistrationsTest, EveryWireNameHasItsOwnClass) {
  const auto& registry = MessageDeserializerRegistry::instance();
  for (const Registration& r : knownMessages()) {
    const auto* deserializer = registry.find(r.category, r.wireName);
    ASSERT_NE(deserializer, nullptr) << r.wireName;
    EXPECT_EQ(std::type_index(typeid(*deserializer)), r.deserializer) << r.wireName;
    EXPECT_EQ(deserializer->name(), "'" + std::string(r.wireName) + "' " + std::string(categoryWord(r.category)));
  }
}

TEST(MessageRegistrationsTest, EachCategoryHoldsExactlyTheKnownNames) {
  const auto& registry = MessageDeserializerRegistry::instance();
  EXPECT_EQ(knownMessages().size(), 113U);
  EXPECT_EQ(registry.size(MessageCategory::Response), 52U);
  EXPECT_EQ(registry.size(MessageCategory::Notification), 46U);
  EXPECT_EQ(registry.size(MessageCategory::Error), 15U);
  EXPECT_EQ(registry.size(MessageCategory::Unsupported), 0U);
}

// A bare envelope either reads into the class or fails on one of the class's
// own required keys; it never turns into another class.
TEST(MessageRegistrationsTest, BareEnvelopeReadsIntoTheClassOrFailsCleanly) {
  const auto& registry = MessageDeserializerRegistry::instance();
  int read = 0;
  for (const Registration& r : knownMessages()) {
    const std::string word(categoryWord(r.category));
    meta::JsonTextReader reader(R"({"type":")" + word + R"(",")" + word + R"(":")" + r.wireName +
                                R"(","sequence":1,"stamp":2})");
    try {
      const auto message = registry.find(r.category, r.wireName)->deserialize(reader.archive());
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(std::type_index(typeid(*message)), r.message) << r.wireName;
      EXPECT_EQ(message->stamp, 2);
      ++read;
    } catch (const StructCerealizationError& e) {
      EXPECT_NE(std::string(e.what()).find("provided NVP"), std::string::npos) << r.wireName << ": " << e.what();
    }
  }
  EXPECT_GE(read, 15);  // at least every error
}

TEST(MessageRegistrationsTest, NamesInTwoCategoriesResolvePerCategory) {
  const auto& registry = MessageDeserializerRegistry::instance();
  for (const char* name :
       {"custom-data", "chat-message", "mute-participant", "pin-participant", "promote-participant", "feedback"}) {
    EXPECT_EQ(registry.find(MessageCategory::Response, name)->name(), "'" + std::string(name) + "' response");
    EXPECT_EQ(registry.find(MessageCategory::Notification, name)->name(), "'" + std::string(name) + "' notification");
  }
  EXPECT_EQ(std::type_index(typeid(*registry.find(MessageCategory::Notification, "feedback"))),
            std::type_index(typeid(MessageDeserializer<FeedbackReceived>)));
  EXPECT_EQ(std::type_index(typeid(*registry.find(MessageCategory::Response, "feedback"))),
            std::type_index(typeid(MessageDeserializer<FeedbackResponse>)));
}

}  // namespace
}  // namespace vadiz::signaling
