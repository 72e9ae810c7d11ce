#pragma once

// The call events: every record the call core raises through its event
// dispatcher. Records are plain values, created once by the raiser with
// std::make_shared and shared read-only by every subscriber.

#include <cstddef>

#include "vadiz/events/call_lifecycle_events.h"
#include "vadiz/events/conversation_events.h"
#include "vadiz/events/event_name.h"
#include "vadiz/events/participant_events.h"
#include "vadiz/events/record_movie_events.h"
#include "vadiz/events/result_events.h"
#include "vadiz/events/room_events.h"
#include "vadiz/events/stats_events.h"
#include "vadiz/events/transport_events.h"

// All call events in the dispatcher's order; the order fixes the order of its
// signals, so new events go at the end.
#define VADIZ_FOR_EACH_CALL_EVENT(X)       \
  X(CallInitSuccess)                       \
  X(CallParamsSuccess)                     \
  X(CallInitFailure)                       \
  X(CallConnected)                         \
  X(EndOfCall)                             \
  X(ParticipantUpdated)                    \
  X(ReactionsReceived)                     \
  X(ChatRoomUpdated)                       \
  X(RoomsUpdated)                          \
  X(RoomsActivated)                        \
  X(RoomsDeactivated)                      \
  X(RoomsDeleted)                          \
  X(RoomsTimedout)                         \
  X(ParticipantUpdateBatch)                \
  X(VideoStreamStatsUpdated)               \
  X(AudioStreamStatsUpdated)               \
  X(RtpMediaStatsUpdated)                  \
  X(MediaAllowed)                          \
  X(MediaDisabled)                         \
  X(HandLowered)                           \
  X(ParticipantPinned)                     \
  X(ParticipantLeft)                       \
  X(RecordStarted)                         \
  X(RecordStopped)                         \
  X(RecordControlFailure)                  \
  X(MovieInfoUpdated)                      \
  X(MovieStateUpdated)                     \
  X(MovieStopped)                          \
  X(SpeakerChanged)                        \
  X(JoinLinkChanged)                       \
  X(ConversationOptionsUpdated)            \
  X(ConversationMuteStatesUpdated)         \
  X(FeatureSetChanged)                     \
  X(FeatureRolesChanged)                   \
  X(QRCodeLink)                            \
  X(QRCodeLinkFailure)                     \
  X(ChatMessage)                           \
  X(CallHistoryRecordRemoveSuccess)        \
  X(CallHistoryRecordRemoveFailure)        \
  X(AcceptedByOther)                       \
  X(IncomingAccepted)                      \
  X(ParticipantAnimojiUpdated)             \
  X(AnimojiProcessingFailed)               \
  X(OfflineASRStarted)                     \
  X(OfflineASRStopped)                     \
  X(RealtimeASRStarted)                    \
  X(RealtimeASRStopped)                    \
  X(RawExternalLogItemTransmissionResult)  \
  X(StatlarkEventTransmissionResult)       \
  X(DataChannelReset)                      \
  X(ParticipantAudioActivity)              \
  X(SignalingConnection)                   \
  X(ServerTransportReconnect)              \
  X(DirectTransportReconnect)              \
  X(ParticipantNetworkStatus)              \
  X(AudioDeviceRestartRequest)             \
  X(KeyFrameRequest)                       \
  X(RTCAggregatedStatsReady)               \
  X(CodecUsageStatsReady)                  \
  X(IceTransportReconnectStats)            \
  X(DirectTransportConnectionStateChanged) \
  X(ServerTransportConnectionStateChanged) \
  X(TargetTopologyChanged)                 \
  X(MicrophoneStateChanged)                \
  X(CameraStateChanged)                    \
  X(ScreencastStateChanged)

VADIZ_FOR_EACH_CALL_EVENT(VADIZ_DECLARE_EVENT_NAME)

namespace vadiz::events {

#define VADIZ_DETAIL_COUNT_EVENT(Type) +1
inline constexpr std::size_t kCallEventCount = 0 VADIZ_FOR_EACH_CALL_EVENT(VADIZ_DETAIL_COUNT_EVENT);
#undef VADIZ_DETAIL_COUNT_EVENT

static_assert(kCallEventCount == 66);

}  // namespace vadiz::events
